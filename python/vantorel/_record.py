"""The record kept in a result's attrs: what made it, and with which program."""
from . import _core, _options


def make(command, values):
    """The command, the program's version and the options as given (switches as the
    runner's texts)."""
    settings = {name: value for name, value in values.items() if name not in ("output", "force")}
    if "switches" in settings:
        settings["switches"] = _options.switch_texts(settings["switches"])
    return {"command": command, "version": version(), "settings": settings}


def version():
    return f"vantorel {_core.version}"

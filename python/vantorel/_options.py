"""The runner's options under Python names, and their values as the texts the runner reads.

Every value goes down to the model as the text the runner would be given on its command
line, so that it is read, and refused, exactly as the runner reads and refuses it.
"""
import inspect
import numbers
import os

import numpy as np

from . import _core


def python_name(flag):
    """'--initial-altruists' is the keyword initial_altruists."""
    return flag.lstrip("-").replace("-", "_")


def _default(text, whole):
    return int(text) if whole else float(text)


# (keyword, flag, default, whole number) of each model option, in the runner's order.
MODEL_OPTIONS = [(python_name(flag), flag, _default(text, whole), whole)
                 for flag, text, whole, _help in _core.model_options()]
MODEL_HELP = {python_name(flag): help_text for flag, _text, _whole, help_text in _core.model_options()}
# (name, name in switch schedules, level column) of each institution.
INSTITUTIONS = list(_core.institutions())
INSTITUTION_NAMES = [name for name, _short, _level in INSTITUTIONS]
# (name, kind, role, files, may be empty) of every column of every file the runner writes.
COLUMNS = list(_core.columns())
def own_statistic_kind(name):
    """(kind, may be empty) of the column an own statistic heads (statistics=...), or None."""
    column = _core.own_statistic_column(name)
    return None if column is None else (column[1], column[3])


# The columns that hold words (on/off, a generator's name, a switch schedule).
TEXT_COLUMNS = {name for name, kind, _role, _files, _empty in COLUMNS if kind == "text"}


def number_text(value):
    """A number as the runner's option would be given it: the shortest text of a real that
    reads back as the same double, a whole number in decimal; text passes unchanged."""
    if isinstance(value, str):
        return value
    if isinstance(value, bool):
        return str(value)  # refused by the runner's reading, as the word would be
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        return repr(float(value))
    return str(value)


# The largest value the runner's whole-number options take (their int32 counts).
INT32_MAX = 2**31 - 1


def whole_number(value, flag, least=1, most=INT32_MAX):
    """A count given as an int or as the runner's text, read by the runner's own rule and in
    its words: decimal digits only, from `least` to `most` ("+2", " 2", "1_0", 2.0 and True
    are no whole numbers)."""
    if isinstance(value, numbers.Integral) and not isinstance(value, (bool, np.bool_)):
        text = str(int(value))
    else:
        text = str(value)
    return _core.read_whole(flag, text, least, most)


def switch_value(value, flag):
    """A yes-or-no keyword: True or False (numpy's too), or the runner's on and off."""
    if isinstance(value, (bool, np.bool_)):
        return bool(value)
    if isinstance(value, str) and value in ("on", "off"):
        return value == "on"
    raise ValueError(f"{flag} {str(value)[:60]}: must be True or False (or on or off)")


def shown(value):
    """A value as a message shows it: its repr, cut after 60 characters."""
    text = repr(value)
    return text if len(text) <= 60 else text[:60] + "…"


def yes_no(value, keyword):
    """A keyword that is True or False, and nothing else (not "no", not 0)."""
    if isinstance(value, (bool, np.bool_)):
        return bool(value)
    raise ValueError(f"{keyword}={shown(value)}: must be True or False")


def path_text(value, keyword):
    """A file named by a str or a path (os.PathLike), or None for none."""
    if value is None:
        return None
    if not isinstance(value, (str, os.PathLike)):
        raise ValueError(f"{keyword}={shown(value)}: must be a file name (str or path)")
    text = os.fspath(value)
    if not isinstance(text, str) or not text:
        raise ValueError(f"{keyword}={shown(value)}: must be a file name (str or path)")
    return text


def on_off_text(value):
    """Whether an institution is on: True or False, or the runner's on and off."""
    if isinstance(value, bool):
        return "on" if value else "off"
    return str(value)


def list_text(values, item_text):
    """A sweep's list of values as the runner's comma list; a text (a range such as
    '0:0.3:0.05') passes unchanged."""
    if isinstance(values, str):
        return values
    if not isinstance(values, (list, tuple, range)) and not hasattr(values, "tolist"):
        values = [values]
    elif hasattr(values, "tolist"):
        values = values.tolist()
    return ",".join(item_text(v) for v in values)


def switch_text(change):
    """A switch: (generation, {"segmentation": True, "tax": False}) or the runner's text
    'GEN:seg=on,tax=off'."""
    if isinstance(change, str):
        return change
    try:
        generation, switches = change
    except (TypeError, ValueError):
        raise ValueError(f"switch {change!r}: expected (generation, {{institution: True or False}})") from None
    short = {name: short_name for name, short_name, _level in INSTITUTIONS}
    items = [f"{short.get(name, name)}={on_off_text(on)}" for name, on in dict(switches).items()]
    return f"{number_text(generation)}:{','.join(items)}"


def keyword_signature(defaults):
    """A signature of keyword-only parameters, so that help() shows them and binding
    refuses unknown names with TypeError."""
    return inspect.Signature([inspect.Parameter(name, inspect.Parameter.KEYWORD_ONLY, default=default)
                              for name, default in defaults])


def bind(signature, function_name, kwargs):
    """The keywords with every default filled in; TypeError for a name not offered."""
    for name in kwargs:
        if name not in signature.parameters:
            raise TypeError(f"{function_name}() got an unexpected keyword argument '{name}'")
    bound = signature.bind(**kwargs)
    bound.apply_defaults()
    return bound.arguments


def model_texts(values):
    return [number_text(values[name]) for name, _flag, _default, _whole in MODEL_OPTIONS]


def switch_state_texts(values):
    return [on_off_text(values[name]) for name in INSTITUTION_NAMES]


def switch_texts(switches):
    """The schedule as the runner's --switch texts; one change alone may be given as is."""
    if switches is None:
        return []
    if isinstance(switches, str) or (isinstance(switches, tuple) and len(switches) == 2
                                     and isinstance(switches[1], dict)):
        switches = [switches]
    return [switch_text(change) for change in switches]


def statistic_texts(statistics):
    """Own statistics as the runner's --statistic texts: a list of expressions, or one alone."""
    if statistics is None:
        return []
    if isinstance(statistics, str):
        statistics = [statistics]
    try:
        texts = list(statistics)
    except TypeError:
        raise TypeError(f"statistics={statistics!r}: must be a list of expressions such as "
                        "'max(altruist_share)'") from None
    for text in texts:
        if not isinstance(text, str):
            raise TypeError(f"statistics: {text!r} is not an expression (a text such as 'max(altruist_share)')")
    return texts


# The options shared by vantorel.run and vantorel.World, with the runner's defaults.
MODEL_DEFAULTS = [(name, default) for name, _flag, default, _whole in MODEL_OPTIONS]
STREAM_DEFAULTS = [("switches", ()), ("stream_state", 1), ("rng", "minstd")]
BOX_DEFAULTS = [(name, "off") for name in INSTITUTION_NAMES]

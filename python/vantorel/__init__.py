"""Vantorel from Python: the altruism and institutions model's runs, sweeps and worlds.

    import vantorel
    rows = vantorel.run(generations=20000, segmentation="on")     # as `vantorel-cli run`
    summary = vantorel.sweep({"migration": [0, 0.1], "tax": ["on", "off"]}, replicates=5)
    world = vantorel.World(tax="on").run(100)                      # step by step
    rows = vantorel.read("run.csv")                                # any CSV the runner wrote
    table = vantorel.summarize(summary, by=["tax"])                # as `vantorel-cli summarize`
    again = vantorel.experiment("s.csv.toml", output="again.csv")  # as `sweep --config`

Every option of the runner is a keyword of the same name (underscores for dashes) and
default; values are read and refused as the runner reads and refuses them, and the rows
are the runner's, number for number.
"""
try:
    import numpy  # noqa: F401
    import pandas  # noqa: F401
except ImportError as missing:
    import sys
    raise ImportError(
        f"vantorel needs numpy and pandas, which {sys.executable} lacks ({missing}); use the Python it was "
        "built for, Debian's /usr/bin/python3 with python3-numpy and python3-pandas (scripts/setup installs "
        "them), or install them for this one") from missing

from . import _core
from ._read import read
from ._record import version as _version
from ._run import run
from ._summary import contrast, summarize
from ._sweep import experiment, sweep
from ._world import World

__version__ = _core.version
__all__ = ["run", "sweep", "experiment", "World", "read", "summarize", "contrast"]

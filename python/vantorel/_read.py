"""vantorel.read: a CSV that the runner wrote, as a DataFrame, with its record."""
import os
import tomllib
import warnings

import pandas as pd

from . import _options

_TEXT_COLUMNS = _options.TEXT_COLUMNS


def read(path):
    """Loads a CSV written by `vantorel-cli` (run's population or per-group rows, a sweep's
    summary or a task's trajectory) into a DataFrame: reals exactly as written (the
    shortest text of each double reads back as that double), whole numbers as integers,
    an empty mean as NaN, text columns as text.

    Its record, PATH.toml beside it, is parsed into attrs["record"] when present, with a
    warning when the record's status says the result is not complete.
    """
    path = os.fspath(path)
    with open(path, newline="") as file:
        header = file.readline().rstrip("\r\n").split(",")
    texts = [name for name in header if name in _TEXT_COLUMNS]
    frame = pd.read_csv(path, float_precision="round_trip", dtype={name: str for name in texts},
                        keep_default_na=False, na_values={name: [""] for name in header if name not in texts})
    record_path = path + ".toml"
    if os.path.exists(record_path):
        with open(record_path, "rb") as file:
            record = tomllib.load(file)
        frame.attrs["record"] = record
        status = record.get("provenance", {}).get("status", record.get("status"))
        if status is not None and status != "complete":
            warnings.warn(f"{path}: its record says the result is not complete ({status})", UserWarning,
                          stacklevel=2)
    return frame

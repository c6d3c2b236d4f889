"""vantorel.read: a CSV that the runner wrote, as a DataFrame, with its record."""
import io
import os
import stat
import tomllib
import warnings

import numpy as np
import pandas as pd

from . import _core, _options

_TEXT_COLUMNS = _options.TEXT_COLUMNS
# (kind, may be empty) of every column the runner writes, by name.
_KINDS = {name: (kind, empty) for name, kind, _role, _files, empty in _options.COLUMNS}
# The longest header read, and the largest record: a file without a line break (such as
# /dev/zero) is refused rather than read until memory runs out.
_MAX_HEADER = 1 << 20
_MAX_RECORD = 4 << 20


def _regular_file(path, what):
    """Refuses what is no regular file (a directory, a device, a pipe): nothing to read."""
    try:
        mode = os.stat(path).st_mode
    except OSError as error:
        raise ValueError(f"{path}: cannot be read ({error.strerror})") from None
    if not stat.S_ISREG(mode):
        raise ValueError(f"{path}: not a regular file, so not {what}")


def _shown(value):
    text = str(value)
    return text if len(text) <= 60 else text[:60] + "…"


def _compressed(path):
    """Whether the runner reads `path` through its decompression: a name ending in .gz or .zst."""
    return path.endswith((".gz", ".zst"))


def _check_text(path, text=None):
    """The header of `path`, after checking what a CSV of the runner is: a header of known
    columns each once, and a line break at the end (a cut last row is refused). `text`
    is the file's decompressed bytes when it is compressed."""
    _regular_file(path, "a CSV file of the runner")
    with open(path, "rb") if text is None else io.BytesIO(text) as file:
        first = file.readline(_MAX_HEADER)
        if not first.endswith(b"\n"):
            if len(first) >= _MAX_HEADER:
                raise ValueError(f"{path}: line 1 is longer than {_MAX_HEADER} bytes: not a CSV file of the runner")
            raise ValueError(f"{path}: the file ends inside its first line: cut short, or no CSV file of the runner")
        file.seek(-1, os.SEEK_END)
        if file.read(1) != b"\n":
            raise ValueError(f"{path}: the file ends inside its last row (no line break after it): "
                             "the file was cut short")
    header = first.decode("utf-8", errors="replace").rstrip("\r\n").split(",")
    seen = set()
    for name in header:
        if name not in _KINDS and _options.own_statistic_kind(name) is not None:
            _KINDS[name] = _options.own_statistic_kind(name)  # a sweep's own statistic
        if name not in _KINDS:
            raise ValueError(f"{path}: line 1: {_shown(name)!r} is no column the runner writes")
        if name in seen:
            raise ValueError(f"{path}: line 1: the column {name} appears twice in the header")
        seen.add(name)
    return header


def _check_frame(path, frame):
    """Every number where numbers belong, finite, whole where whole, present where a
    column may not be empty; each row's identifying columns once."""
    for name in frame.columns:
        kind, may_be_empty = _KINDS[name]
        if kind in ("text", "state"):  # a stream's state may be philox's KEY:STREAM:POSITION
            continue
        column = frame[name]
        numbers = column if pd.api.types.is_numeric_dtype(column) else pd.to_numeric(column, errors="coerce")
        bad = numbers.isna() & column.notna() if numbers is not column else pd.Series(False, index=column.index)
        bad |= np.isinf(numbers.astype(float))
        if not may_be_empty:
            bad |= numbers.isna()
        if kind == "count":
            bad |= numbers.notna() & (numbers != np.floor(numbers.astype(float)))
        if bad.any():
            row = int(np.flatnonzero(bad.to_numpy())[0])
            value = frame[name].iloc[row]
            again = " (the header again: two files joined?)" if str(value) == name else ""
            raise ValueError(f"{path}: line {row + 2}: {name} {_shown(value)!r} is not a {'whole' if kind == 'count' else 'finite'} "
                             f"number{again}")
    keys = ["task"] if "task" in frame.columns else [c for c in ("run", "generation", "group") if c in frame.columns]
    if keys:
        repeated = frame.duplicated(subset=keys)
        if repeated.any():
            row = int(np.flatnonzero(repeated.to_numpy())[0])
            what = ", ".join(f"{key} {frame[key].iloc[row]}" for key in keys)
            raise ValueError(f"{path}: line {row + 2}: {what} again: each appears once in what the runner writes "
                             "(rows repeated, or two files joined?)")


def _type_columns(frame):
    """Each column with the dtype its kind has wherever the package makes it (run, sweep,
    World): whole numbers that may not be empty as int64, the other numbers as float64 (a
    real column whose values happen to be whole, such as migration 0, included), texts as
    objects; a stream's state as the numbers it holds (int64, or uint64 beyond), or text."""
    for name in frame.columns:
        kind, may_be_empty = _KINDS[name]
        if kind == "text":
            continue
        if kind == "state":
            if len(frame) == 0:
                frame[name] = frame[name].astype(np.int64)
            continue
        frame[name] = frame[name].astype(np.int64 if kind == "count" and not may_be_empty else np.float64)


def _read_record(record_path):
    _regular_file(record_path, "a record")
    if os.path.getsize(record_path) > _MAX_RECORD:
        raise ValueError(f"{record_path}: larger than a record ({_MAX_RECORD} bytes at most)")
    try:
        with open(record_path, "rb") as file:
            return tomllib.load(file)
    except (tomllib.TOMLDecodeError, RecursionError, UnicodeDecodeError) as error:
        raise ValueError(f"{record_path}: not a record ({error})") from None


def read(path):
    """Loads a CSV written by `vantorel-cli` (run's population or per-group rows, a sweep's
    summary or a task's trajectory) into a DataFrame: reals exactly as written (the
    shortest text of each double reads back as that double), whole numbers as integers,
    an empty mean as NaN, text columns as text.

    A file whose name ends in .gz (gzip) or .zst (zstd) is decompressed as the runner's own
    readers decompress it; its record is PATH.toml all the same (out.csv.gz.toml).

    What is read is checked: only a regular file, its header the runner's columns each
    once, every row whole (a file cut inside its last row, or inside its compressed data,
    is refused, as is corrupt compressed data), numbers finite and each task (or run and
    generation) once; ValueError names the file and line otherwise.

    Its record, PATH.toml beside it, is parsed into attrs["record"] when present, with a
    warning when the record's status says the result is not complete.
    """
    path = os.fspath(path)
    text = None
    if _compressed(path):
        _regular_file(path, "a CSV file of the runner")
        text = _core.file_text(path)
    header = _check_text(path, text)
    texts = [name for name in header if name in _TEXT_COLUMNS]
    frame = pd.read_csv(path if text is None else io.BytesIO(text), float_precision="round_trip", dtype={name: str for name in texts},
                        keep_default_na=False, na_values={name: [""] for name in header if name not in texts})
    _check_frame(path, frame)
    _type_columns(frame)
    record_path = path + ".toml"
    if os.path.exists(record_path):
        record = _read_record(record_path)
        frame.attrs["record"] = record
        status = record.get("provenance", {}).get("status", record.get("status"))
        if status is not None and status != "complete":
            warnings.warn(f"{path}: its record says the result is not complete ({status})", UserWarning,
                          stacklevel=2)
    return frame

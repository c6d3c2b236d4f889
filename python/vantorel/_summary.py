"""vantorel.summarize and vantorel.contrast: the tables of `vantorel-cli summarize` as
DataFrames, made by the runner's own code."""
import numbers
import os
import re
import tempfile
import warnings

import numpy as np
import pandas as pd

from . import _core, _options

# (kind, may be empty) of every column the runner writes, by name.
_KINDS = {name: (kind, empty) for name, kind, _role, _files, empty in _options.COLUMNS}
# The cells of counts in a summary or contrast: n per statistic (and, for a first passage,
# the runs that reached it), and the rows per group.
_COUNT_CELL = re.compile(r"(.*)_(n|n_a|n_b|reached)$")


def summarize(data, *, by=(), statistics=None, where=None, window=None, burn_in=0):
    header, rows, names = _table(data, "summarize", by, statistics, where, window, burn_in, "")
    return _typed(header, rows, names)


def contrast(data, column, a, b, *, by=(), statistics=None, where=None, window=None, burn_in=0):
    if not isinstance(column, str) or not column:
        raise ValueError(f"contrast(): column={_shown(column)}: must be the name of a column")
    texts = [_value_text(value, name) for value, name in ((a, "a"), (b, "b"))]
    header, rows, names = _table(data, "contrast", by, statistics, where, window, burn_in,
                                 f"{column}={texts[0]}:{texts[1]}")
    return _typed(header, rows, [name for name in names if name != column])


def _table(data, function, by, statistics, where, window, burn_in, contrast_text):
    """The runner's table for `data` (a file it wrote, or a DataFrame of its columns), and
    the names grouped by."""
    by = _names(by, "by", function)
    statistics = [] if statistics is None else _names(statistics, "statistics", function)
    conditions = _conditions(where, function)
    window_text = "" if window is None else _window_text(window, function)
    burn_in = _options.whole_number(burn_in, "--burn-in", 0)
    arguments = (by, statistics, conditions, contrast_text, burn_in, window_text)
    if isinstance(data, pd.DataFrame):
        with tempfile.TemporaryDirectory(prefix="vantorel-") as folder:
            path = os.path.join(folder, "rows.csv")
            _write_rows(data, path)
            try:
                header, rows, notes = _core.summarize(path, *arguments)
            except ValueError as refused:
                raise ValueError(_frame_message(str(refused), path)) from None
            notes = [_frame_message(note, path) for note in notes]
    elif isinstance(data, (str, os.PathLike)):
        header, rows, notes = _core.summarize(os.fspath(data), *arguments)
    else:
        raise ValueError(f"{function}(): data={_shown(data)}: must be a DataFrame or the name of a file the "
                         "runner wrote")
    for note in notes:
        # A usual statistic that a file of an earlier version lacks: left out, said once.
        warnings.warn(note, UserWarning, stacklevel=3)
    return header, rows, by


def _names(value, keyword, function):
    """Column names: one name, or a list of them."""
    if isinstance(value, str):
        value = [value]
    if not isinstance(value, (list, tuple)) or not all(isinstance(name, str) and name for name in value):
        raise ValueError(f"{function}(): {keyword}={_shown(value)}: must be a column name or a list of them")
    return list(value)


def _conditions(where, function):
    """where= as the runner's --where conditions: {column: value or list of values}, or the
    texts "COLUMN=VALUE" themselves."""
    if where is None:
        return []
    if isinstance(where, str):
        return [where]
    if isinstance(where, dict):
        conditions = []
        for name, values in where.items():
            if not isinstance(name, str):
                raise ValueError(f"{function}(): where={_shown(where)}: the keys must be column names")
            if not isinstance(values, (list, tuple, set)):
                values = [values]
            conditions += [f"{name}={_value_text(value, 'where')}" for value in values]
        return conditions
    if isinstance(where, (list, tuple)) and all(isinstance(item, str) for item in where):
        return list(where)
    raise ValueError(f"{function}(): where={_shown(where)}: must be {{column: value or values}} or a list of "
                     "'COLUMN=VALUE' texts")


def _value_text(value, keyword):
    """A value of a column as the runner's files hold it: a number, on/off for True/False,
    or a text."""
    if isinstance(value, (bool, np.bool_)):
        return "on" if value else "off"
    if isinstance(value, (str, numbers.Real)):
        return _options.number_text(value)
    raise ValueError(f"{keyword}={_shown(value)}: must be a number, a text or True/False")


def _window_text(window, function):
    """FROM:TO from "FROM:TO" or a pair (FROM, TO)."""
    if isinstance(window, str):
        return window
    if not isinstance(window, (list, tuple)) or len(window) != 2:
        raise ValueError(f"{function}(): window={_shown(window)}: must be 'FROM:TO' or a pair (FROM, TO)")
    first, last = window
    return f"{_options.whole_number(first, '--window', 0)}:{_options.whole_number(last, '--window', 0)}"


def _write_rows(frame, path):
    """The DataFrame as the runner writes its CSV: reals in their shortest text (which reads
    back as the same double), whole numbers without a decimal point, empty for NaN."""
    out = frame.copy(deep=False)
    for name in out.columns:
        column = out[name]
        kind = _KINDS.get(name, ("", True))[0]
        if kind == "count" and pd.api.types.is_float_dtype(column):
            present = column.dropna()
            if np.isfinite(present).all() and (present == np.floor(present)).all():
                out[name] = column.astype("Int64")
    out.to_csv(path, index=False, na_rep="", lineterminator="\n")


def _frame_message(message, path):
    """A refusal about the rows of a DataFrame, which it names by their position."""
    message = re.sub(re.escape(path) + r": line (\d+)",
                     lambda found: f"the DataFrame: the row at position {int(found.group(1)) - 2}", message)
    return message.replace(path, "the DataFrame")


def _typed(header, rows, keys):
    """The table as typed columns: the grouping columns with their dtype in every frame of
    the package, the counts as int64 (float64 for the statistics of an institution's level,
    whose cells are empty, NaN, where it was off throughout), the figures as float64 with NaN
    where there is none."""
    columns = {}
    for i, name in enumerate(header):
        texts = [row[i] for row in rows]
        if name in keys:
            kind, may_be_empty = _KINDS.get(name, ("text", True))
            if kind in ("text", "state"):
                columns[name] = np.array(texts, dtype=object)
            elif kind == "count" and not may_be_empty:
                columns[name] = np.array([int(text) for text in texts], dtype=np.int64)
            else:
                columns[name] = np.array([float(text) if text else np.nan for text in texts], dtype=np.float64)
        elif name == "rows" or (_COUNT_CELL.match(name) and not _core.may_not_apply(_COUNT_CELL.match(name).group(1))):
            columns[name] = np.array([int(text) for text in texts], dtype=np.int64)
        else:
            columns[name] = np.array([float(text) if text else np.nan for text in texts], dtype=np.float64)
    return pd.DataFrame(columns, columns=header)


def _shown(value):
    text = repr(value)
    return text if len(text) <= 60 else text[:60] + "…"


summarize.__doc__ = """Sums up the replicates of a sweep (or the runs of a run's population rows)
per group, as `vantorel-cli summarize` does, by the runner's own code: the same numbers.

data: a DataFrame from vantorel.sweep, vantorel.run or vantorel.read, or the name of a
file the runner wrote.
by: the columns whose combinations make the groups, one row each (e.g. ["tax", "war"]);
every other setting must be the same within a group, or the summary is refused rather
than pooled.
statistics: the statistic columns to sum up (default: """ + ", ".join(_core.default_statistics()) + """).
where: the rows kept, {column: value or list of values} (or the runner's "COLUMN=VALUE").
window, burn_in: for run rows, the generations the statistics cover ("FROM:TO" or a pair).

For each statistic the columns STAT_n, _mean, _sd, _se, _ci_low, _ci_high (a 95 %
interval from Student's t); the column rows counts each group's rows. A bad value raises
ValueError in the runner's words.

A first passage (first_majority_generation, an own first_reach_... column) is empty, NaN,
in a run that never reached it: that run is censored at its end, not missing. Its columns
are STAT_n (every run), STAT_reached (the runs that reached it), STAT_median (the median
over all n runs, a run that never reached counting as later than its end; NaN when fewer
than half reached) and STAT_reached_mean, _reached_sd, _reached_se, _reached_ci_low,
_reached_ci_high: figures over the runs that reached only. contrast() refuses it.

A file written by an earlier version may lack a usual statistic added since: it is left
out with a UserWarning that says so.
"""

contrast.__doc__ = """The difference of means b - a between two values of `column`, per group of
the `by` columns, as `vantorel-cli summarize --contrast COLUMN=A:B` gives it: Welch's t
interval and p-value, Holm-adjusted across the groups (STAT_n_a, _n_b, _diff, _ci_low,
_ci_high, _df, _p, _p_holm). The other keywords are those of vantorel.summarize. A first
passage is refused: a difference of means over the runs that reached would compare unlike
sets of runs.

    vantorel.contrast(rows, "tax", "off", "on", by=["war"])
"""

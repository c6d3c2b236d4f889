"""vantorel.sweep: the tasks of `vantorel-cli sweep` as a DataFrame of summary rows."""
import inspect
import os
import warnings

import numpy as np
import pandas as pd

from . import _core, _options, _record

_GRID_NAMES = [name for name, _flag, _default, _whole in _options.MODEL_OPTIONS] + _options.INSTITUTION_NAMES
_SIGNATURE = _options.keyword_signature(
    [("replicates", 10), ("seed", 1), ("rng", "philox"), ("stream_spacing", None), ("jobs", None),
     ("shard", "1/1"), ("switches", ()), ("burn_in", 0), ("window", None), ("cases", ()), ("statistics", ()),
     ("progress", True), ("client", None), ("output", None), ("resume", False), ("force", False), ("config", None)]
    + _options.MODEL_DEFAULTS + _options.BOX_DEFAULTS)

# The summary's columns: (kind, may be empty) by name.
_SUMMARY = {name: (kind, empty) for name, kind, _role, files, empty in _options.COLUMNS if "sweep summary" in files}


def sweep(grid=None, **options):
    values = _options.bind(_SIGNATURE, "sweep", options)
    if grid is not None and not isinstance(grid, dict):
        raise ValueError(f"sweep(): grid={_options.shown(grid)}: must be a dict {{option: values}}")
    grid = dict(grid or {})
    for name in grid:
        if name not in _GRID_NAMES:
            raise TypeError(f"sweep() grid has no option '{name}'")
        if name in options:
            raise TypeError(f"sweep() got '{name}' both in the grid and as a keyword")
    config = _options.path_text(values["config"], "config")
    if config is not None:
        _take_file(config, grid, options, values)
    _check_types(values)
    # An option outside the grid takes its single value (a list or a range as text works too).
    texts = {name: grid.get(name, values[name]) for name in _GRID_NAMES}
    model = [_options.list_text(texts[name], _options.number_text)
             for name, _flag, _default, _whole in _options.MODEL_OPTIONS]
    switches = [_options.list_text(texts[name], _options.on_off_text) for name in _options.INSTITUTION_NAMES]
    jobs = _core.cores() if values["jobs"] is None else _options.whole_number(values["jobs"], "--jobs")
    spacing = values["stream_spacing"]
    # Everything of the sweep but the jobs, the shard and the progress call, as _core.sweep takes it.
    plan = (model, switches, _options.switch_texts(values["switches"]),
            _options.whole_number(values["replicates"], "--replicates", 1, _core.max_tasks()),
            _options.number_text(values["seed"]), str(values["rng"]),
            "" if spacing is None else _options.number_text(spacing))
    rest = (_options.whole_number(values["burn_in"], "--burn-in", 0),
            "" if values["window"] is None else _window_text(values["window"]),
            [_case_text(case) for case in values["cases"]],
            _options.statistic_texts(values["statistics"]))
    client = values["client"]
    output = _options.path_text(values["output"], "output")
    resume = _options.yes_no(values["resume"], "resume")
    force = _options.yes_no(values["force"], "force")
    if client is not None and str(values["shard"]) != "1/1":
        raise ValueError("sweep(): shard and client cannot be given together; the client spreads the tasks")
    if output is None and resume:
        raise ValueError("sweep(): resume=True continues the file named by output=, which is not given")
    with _Progress(values["progress"]) as progress:
        if output is not None:
            return _study(plan, jobs, str(values["shard"]), rest, output, resume, force, config or "", client,
                          progress.callback)
        if client is None:
            result = _core.sweep(*plan, jobs, str(values["shard"]), *rest, progress.callback)
        else:
            result = _on_executor(client, plan, rest, progress.callback)
    _warn(result)
    frame = _frame(result["header"], result["rows"])
    settings = {name: value for name, value in values.items()
                if name not in grid and name not in ("progress", "client", "output", "resume", "force", "config")}
    settings["jobs"] = jobs
    settings["grid"] = {name: texts[name] for name in grid}
    frame.attrs["record"] = _record.make("sweep", settings)
    return frame


def _check_types(values):
    """The keywords that are not the runner's numbers, each of the one type it may be."""
    for name in ("rng", "shard"):
        if not isinstance(values[name], str):
            raise ValueError(f"sweep(): {name}={_options.shown(values[name])}: must be a text, as the runner's "
                             f"--{name} takes it")
    cases = values["cases"]
    if not isinstance(cases, (list, tuple)) or not all(isinstance(case, (str, dict)) for case in cases):
        raise ValueError(f"sweep(): cases={_options.shown(cases)}: must be a list of cases, each a dict "
                         "{option: value} or the runner's text 'NAME=VALUE,...'")
    window = values["window"]
    if window is not None and not isinstance(window, str) and not (isinstance(window, (list, tuple))
                                                                  and len(window) == 2):
        raise ValueError(f"sweep(): window={_options.shown(window)}: must be 'FROM:TO' or a pair (FROM, TO)")
    progress = values["progress"]
    if not isinstance(progress, bool) and not callable(progress):
        raise ValueError(f"sweep(): progress={_options.shown(progress)}: must be True, False or a "
                         "callable(done, total)")
    client = values["client"]
    if client is not None and not callable(getattr(client, "submit", None)):
        raise ValueError(f"sweep(): client={_options.shown(client)}: must be a dask.distributed Client or a "
                         "concurrent.futures.Executor (anything with submit)")


def _take_file(config, grid, given, values):
    """The options of an experiment file (a result's record, say) where neither the grid
    nor a keyword gives them, read as `vantorel-cli sweep --config FILE` reads them."""
    from_file = _core.sweep_file(config)
    for what in ("trajectories", "per-group", "dry-run"):
        if from_file[what]:
            raise ValueError(f"config={config!r}: {what} is for `vantorel-cli sweep --config {config}`; "
                             "vantorel.sweep writes the summary only")
    names = {"switch": "switches", "case": "cases", "statistic": "statistics"}
    for key, value in from_file.items():
        name = names.get(key, _options.python_name(key))
        if name in given or name in grid or name not in values:
            continue
        if name in ("stream_spacing", "output", "window") and value == "":
            value = None
        values[name] = value


def _study(plan, jobs, shard, rest, output, resume, force, config, client, progress):
    """The sweep written to `output` with its record, as `vantorel-cli sweep --output` writes
    it: checked and claimed first (an existing result is continued only with resume=True and
    replaced only with force=True), the rows written as the tasks finish, here or on the
    client's workers, the finished file in task order. Returns the file as read() reads it."""
    if output == "-" or (os.path.exists(output) and not os.path.isfile(output) and not os.path.isdir(output)):
        raise ValueError(f"output={_options.shown(output)}: must name a file, which the rows are read back from")
    study = _core.SweepStudy(*plan, jobs, shard, *rest, output, resume, force, config)
    facts = study.plan()
    if facts["resumes_interrupted"]:
        warnings.warn(f"the record of {output} says \"running\", but no process holds its lock: the sweep that "
                      "wrote it was interrupted", RuntimeWarning, stacklevel=3)
    study.start()
    try:
        if client is None:
            study.run_here(progress)
        else:
            _hand_in(study, client, plan, rest, facts, progress)
    finally:
        ending = study.finish()
    _warn({**facts, **ending})
    if ending["record_error"] is not None:
        raise ValueError(f"the record could not be written: {ending['record_error']}")
    if ending["order_problem"]:
        raise ValueError(ending["order_problem"])
    if ending["output_failed"]:
        raise ValueError(f"the output could not be written completely ({output})")
    if ending["status"] != "complete":
        raise ValueError(f"{ending['status']}; sweep(..., resume=True) runs the rest")
    from ._read import read
    return read(output)


def _hand_in(study, client, plan, rest, facts, progress):
    """The tasks still to run as one job each on `client`; each row is taken by the study on
    this side as its task comes back."""
    todo = facts["to_run"]
    futures = [client.submit(_shard_rows, plan, rest, f"{k}/{facts['tasks']}") for k in todo]
    try:
        for done, result in enumerate(_as_completed(client, futures), start=1):
            for row in result["rows"]:
                study.take_row(row.rstrip("\n"), result["most_draws"])
            if progress is not None:
                progress(done, len(todo))
    except BaseException:
        for future in futures:
            future.cancel()
        raise


def _window_text(window):
    """--window FROM:TO from "FROM:TO" or a pair (FROM, TO)."""
    if isinstance(window, str):
        return window
    first, last = window
    return f"{_options.whole_number(first, '--window')}:{_options.whole_number(last, '--window')}"


def _shard_rows(plan, rest, shard):
    """The rows of one shard of a sweep, on one core: what a worker of a client runs."""
    return _core.sweep(*plan, 1, shard, *rest, None)


def _on_executor(client, plan, rest, progress):
    """The sweep's tasks as one job each on `client` (a dask.distributed Client, or any
    concurrent.futures.Executor): a sweep of T tasks cut into T shards of one task, each
    the task the runner would run, its row handed back to the sweep on this side, which
    holds the rows in task order."""
    # The plan is checked here, on the caller's side, before anything is sent.
    study = _core.SweepStudy(*plan, 1, "1/1", *rest, "", False, False, "")
    facts = study.plan()
    study.start()
    try:
        _hand_in(study, client, plan, rest, facts, progress)
    finally:
        ending = study.finish()
    return {**facts, **ending}


def _as_completed(client, futures):
    """The futures' results as they finish, for Dask's client or a concurrent.futures executor."""
    try:
        from distributed import Client, as_completed as dask_completed
        if isinstance(client, Client):
            for future in dask_completed(futures):
                yield future.result()
            return
    except ImportError:
        pass
    import concurrent.futures
    for future in concurrent.futures.as_completed(futures):
        yield future.result()


def _case_text(case):
    """A case as the runner's --case takes it: a dict {"segmentation": "on", "war": 0.5}, or
    the text "segmentation=on,war=0.5" itself."""
    if isinstance(case, str):
        return case
    return ",".join(f"{name.replace('_', '-')}={_options.on_off_text(value) if name in _options.INSTITUTION_NAMES else _options.number_text(value)}"
                    for name, value in dict(case).items())


def _frame(header, rows):
    """The summary rows as typed columns: reals as the doubles their shortest text reads
    back as, whole numbers as integers, an empty mean as NaN."""
    names = header.rstrip("\n").split(",")
    fields = [row.rstrip("\n").split(",") for row in rows]
    columns = {}
    for i, name in enumerate(names):
        texts = [row[i] for row in fields]
        kind, may_be_empty = _SUMMARY.get(name) or _options.own_statistic_kind(name)
        # philox states are KEY:STREAM:POSITION texts; the other generators' are numbers.
        if kind == "text" or (kind == "state" and any(":" in text for text in texts)):
            columns[name] = np.array(texts, dtype=object)
        elif kind == "state" or (kind == "count" and not may_be_empty):
            numbers = [int(text) for text in texts]
            big = any(n > np.iinfo(np.int64).max for n in numbers)
            columns[name] = np.array(numbers, dtype=np.uint64 if big else np.int64)
        else:
            columns[name] = np.array([float(text) if text else np.nan for text in texts], dtype=np.float64)
    return pd.DataFrame(columns, columns=names)


def _warn(result):
    if result["streams_wrap"]:
        warnings.warn(f"{result['tasks']} tasks spaced {result['spacing']} draws apart need more than the period "
                      f"of {result['rng']}, so their streams overlap; use rng='philox' (or a smaller "
                      "stream_spacing if runs are short)", RuntimeWarning, stacklevel=3)
    if result["overruns"]:
        warnings.warn(f"{result['overruns']} tasks took more draws than the stream spacing (up to "
                      f"{result['most_draws']} > {result['spacing']}), so their streams ran into those of the "
                      "following tasks; use a larger stream_spacing or rng='philox'", RuntimeWarning,
                      stacklevel=3)


class _Progress:
    """The tasks done so far: a tqdm bar where tqdm can be imported, or the caller's
    callable(done, total)."""

    def __init__(self, choice):
        self._bar = None
        self._choice = choice
        self._tqdm = None
        if choice is True:
            try:
                from tqdm.auto import tqdm
                self._tqdm = tqdm
            except ImportError:
                pass

    def __enter__(self):
        return self

    @property
    def callback(self):
        if callable(self._choice):
            return self._choice
        return self._show if self._tqdm is not None else None

    def _show(self, done, total):
        if self._bar is None:
            self._bar = self._tqdm(total=total, unit="task", desc="sweep")
        self._bar.update(done - self._bar.n)

    def __exit__(self, *exc):
        if self._bar is not None:
            self._bar.close()
        return False


sweep.__signature__ = inspect.Signature(
    [inspect.Parameter("grid", inspect.Parameter.POSITIONAL_OR_KEYWORD, default=None)]
    + list(_SIGNATURE.parameters.values()))
sweep.__doc__ = """Runs a sweep as `vantorel-cli sweep` does and returns its summary rows, in task order.

grid: the options that vary, as {name: list of values}, names as keywords take them
(underscores for dashes), e.g. {"migration": [0, 0.1], "tax": ["on", "off"]}; a value
may also be the runner's text, such as "0:0.3:0.05" for a range. Options outside the grid
are keywords with the runner's defaults. The tasks are the product of the options in the
runner's order, the last varying fastest, times the replicates; each runs from its own
stream, fixed by seed, rng, stream_spacing and the task's number, so that the rows are
those of `vantorel-cli sweep` with the same options, whatever `jobs`.

jobs: tasks run at the same time (default: all cores), without the GIL.
shard: "K/N" runs the K-th of N slices of the tasks, as the runner's --shard does.
switches: as for vantorel.run, applied to every task.
statistics: statistics of one's own, each a column after the runner's, as the runner's
--statistic takes them: e.g. ["max(altruist_share)", "first_reach(altruist_share, 0.9)",
"groups.corr(altruist_share, tax_rate)"] (see docs/columns.md); over the window of burn_in
or window, as the built-in statistics.
progress: a tqdm bar when tqdm can be imported (True), none (False), or a
callable(done, total) called from time to time.
client: a dask.distributed Client (or any concurrent.futures.Executor) on whose workers
the tasks run, one task per job; the rows come back in task order.

output: write the runner's CSV to this file with its record beside it (FILE.toml), as
`vantorel-cli sweep --output` does, and return the file as vantorel.read reads it. The
record has the runner's identity for the same experiment, so that `vantorel-cli sweep
--config FILE.toml` reproduces the file. The rows are written as their tasks finish (on the
caller's side when a client runs them) and the finished file is put in task order.
resume: continue an output whose record shows the same experiment, running only the tasks
it lacks. force: replace an existing output (default False: refused).

config: an experiment file (TOML whose keys are the runner's long options, such as a
result's record FILE.toml), read as `vantorel-cli sweep --config` reads it; the grid and
the keywords given win over its keys. vantorel.experiment(path) is sweep(config=path).

Ctrl-C raises KeyboardInterrupt once the tasks in progress have been abandoned, within a
generation; no thread is left running, and an output's record says "interrupted" (resume=True
continues it). A bad value raises ValueError with the runner's
message.
"""


def experiment(path, **options):
    """Runs the sweep of an experiment file as `vantorel-cli sweep --config PATH` does: a
    TOML file whose keys are the runner's long options (a result's record is one). Keywords
    of vantorel.sweep given here win over the file's keys, e.g. output="again.csv"."""
    if "config" in options:
        raise TypeError("experiment() takes the file as its first argument, not config=")
    return sweep(config=path, **options)

"""vantorel.sweep gives the runner's summary rows, in task order, and leaves the GIL free."""
import shlex
import sys
import threading
import time

import numpy as np
import pandas as pd
import pytest

import vantorel
from conftest import keywords, read_csv_text, run_cli

# The runner's sweep options; the grid's lists go to vantorel.sweep as lists of numbers.
CASES = [
    pytest.param("--migration 0,0.1 --tax on,off --replicates 2 --generations 300", id="grid-and-replicates"),
    pytest.param("--war 0.1:0.3:0.1 --segmentation on,off --switch 50:tax=on --switch 120:seg=off "
                 "--replicates 2 --generations 200", id="range-and-switches"),
    pytest.param("--agents 100,140 --groups 5 --rng splitmix64 --seed 12345678901 --replicates 3 "
                 "--generations 150", id="splitmix64"),
    pytest.param("--migration 0,0.2 --replicates 5 --generations 100 --shard 2/3 --rng minstd --stream-spacing 1000000",
                 id="shard-and-spacing"),
    pytest.param("--generations 0 --replicates 2", id="no-generations"),
    pytest.param("--generations 120 --burn-in 60 --replicates 2 --initial-altruists 0.5", id="burn-in"),
    pytest.param("--generations 120 --window 30:90 --replicates 2 --initial-altruists 0.5", id="window"),
]


def as_python_grid(kwargs):
    """Comma lists as lists of numbers (or of on/off), so that the values go through
    Python's numbers; ranges stay text."""
    grid = {}
    for name in list(kwargs):
        text = kwargs[name]
        if isinstance(text, str) and "," in text and name != "switches":
            items = text.split(",")
            grid[name] = [item if item in ("on", "off") else (int(item) if item.isdigit() else float(item))
                          for item in items]
            del kwargs[name]
        elif isinstance(text, str) and ":" in text and name not in ("switches", "shard", "window"):
            grid[name] = text
            del kwargs[name]
    return grid, kwargs


@pytest.mark.parametrize("args", CASES)
def test_rows_equal_the_runners_in_task_order(args):
    stdout, _, _ = run_cli("sweep", *shlex.split(args), "--jobs", "1")
    grid, kwargs = as_python_grid(keywords(shlex.split(args)))
    rows = vantorel.sweep(grid, jobs=2, progress=False, **kwargs)
    expected = read_csv_text(stdout)
    assert list(rows.columns) == list(expected.columns)
    pd.testing.assert_frame_equal(rows, expected, check_exact=True, check_dtype=False)
    assert list(rows.task) == sorted(rows.task)


def test_column_types_follow_the_values():
    rows = vantorel.sweep({"tax": ["on", "off"]}, replicates=1, generations=20, rng="splitmix64",
                          seed=2**64 - 1, progress=False)
    assert rows.agents.dtype == np.int64 and rows.migration.dtype == np.float64
    assert rows.tax.tolist() == ["on", "off"] and rows.switches.tolist() == ["", ""]
    assert rows.start_state.dtype == np.uint64 and rows.start_state[0] == 2**64 - 1


def test_the_number_of_jobs_changes_nothing():
    grid = {"migration": [0, 0.3], "segmentation": [True, False]}
    one = vantorel.sweep(grid, replicates=2, generations=150, jobs=1, progress=False)
    three = vantorel.sweep(grid, replicates=2, generations=150, jobs=3, progress=False)
    pd.testing.assert_frame_equal(one, three, check_exact=True)


def test_progress_reaches_every_task():
    calls = []
    vantorel.sweep({"war": [0.1, 0.2]}, replicates=3, generations=100, progress=lambda d, t: calls.append((d, t)))
    assert calls[-1] == (6, 6)
    assert [d for d, _ in calls] == sorted(d for d, _ in calls)


def test_a_python_thread_runs_beside_the_sweep():
    # The counting thread needs the GIL and hands it back at every count. With a switch
    # interval longer than the test, the interpreter never takes it from a thread that
    # holds it: the thread counts during the sweep only if the sweep lets the GIL go.
    counted = 0
    done = threading.Event()

    def count():
        nonlocal counted
        while not done.is_set():
            counted += 1
            time.sleep(0)

    seen = []
    interval = sys.getswitchinterval()
    sys.setswitchinterval(600)
    thread = threading.Thread(target=count)
    thread.start()
    try:
        vantorel.sweep({"war": [0.1, 0.25, 0.4]}, replicates=4, generations=3000, jobs=2,
                       progress=lambda finished, total: seen.append(counted))
    finally:
        done.set()
        thread.join()
        sys.setswitchinterval(interval)
    assert len(seen) >= 3
    assert seen[-1] > seen[0]


def test_record_holds_the_grid_and_the_settings():
    record = vantorel.sweep({"migration": [0, 0.1]}, replicates=1, generations=5, progress=False).attrs["record"]
    assert record["command"] == "sweep"
    assert record["settings"]["grid"] == {"migration": [0, 0.1]}
    assert record["settings"]["replicates"] == 1 and record["settings"]["generations"] == 5


def test_overlapping_streams_are_warned_of():
    with pytest.warns(RuntimeWarning, match="streams overlap"):
        vantorel.sweep(replicates=16, generations=1, rng="minstd", progress=False)


@pytest.mark.parametrize("cases", [
    [{"segmentation": True, "tax": True}, {"segmentation": False, "tax": False, "war": 0.5}],
    ["segmentation=on,tax=on", "segmentation=off,tax=off,war=0.5"],
], ids=["dicts", "texts"])
def test_cases_vary_together_as_the_runners(cases):
    stdout, _stderr, _status = run_cli("sweep", "--migration", "0,0.1", "--replicates", "1", "--generations", "40",
                                       "--jobs", "1",
                                       "--case", "segmentation=on,tax=on", "--case", "segmentation=off,tax=off,war=0.5")
    rows = vantorel.sweep({"migration": [0, 0.1]}, replicates=1, generations=40, cases=cases, progress=False)
    pd.testing.assert_frame_equal(rows, read_csv_text(stdout), check_exact=True, check_dtype=False)

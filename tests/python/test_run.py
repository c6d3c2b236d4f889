"""vantorel.run gives the runner's rows, number for number."""
import shlex

import numpy as np
import pandas as pd
import pytest

import vantorel
from conftest import GOLDEN_DIR, keywords, read_csv_text, run_cli, stream_state


def golden_cases():
    for line in (GOLDEN_DIR / "cases.txt").read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            name, args = line.split(":", 1)
            yield pytest.param(name, shlex.split(args), id=name)


@pytest.mark.parametrize("name, args", golden_cases())
def test_rows_equal_the_checked_in_trajectories(name, args):
    expected = pd.read_csv(GOLDEN_DIR / f"{name}.csv", float_precision="round_trip")
    rows = vantorel.run(**keywords(args))
    pd.testing.assert_frame_equal(rows, expected, check_exact=True)


LIVE_CASES = [
    pytest.param("--generations 500 --runs 3 --every 7", id="three-runs-in-one-stream"),
    pytest.param("--generations 300 --per-group --rng splitmix64 --stream-state 99", id="splitmix64-per-group"),
    pytest.param("--generations 400 --runs 2 --switch 100:seg=on,tax=on --switch 250:tax=off --every 3",
                 id="switches-over-two-runs"),
    pytest.param("--generations 200 --agents 120 --groups 7 --war 1 --migration 0.05 --initial-altruists 0.7 "
                 "--benefit 3 --cost 0.5 --baseline 4 --segmentation on --tax-cost 0.25", id="every-option"),
    pytest.param("--generations 0", id="no-generations"),
]


@pytest.mark.parametrize("args", LIVE_CASES)
def test_rows_and_stream_state_equal_the_runner(args):
    stdout, stderr, _ = run_cli("run", *shlex.split(args))
    rows = vantorel.run(**keywords(shlex.split(args)))
    # An empty frame's index differs in kind only.
    pd.testing.assert_frame_equal(rows, read_csv_text(stdout), check_exact=True, check_dtype=False,
                                  check_index_type=False)
    assert rows.attrs["stream_state"] == stream_state(stderr)


def test_whole_number_columns_are_integers_and_reals_doubles():
    population = vantorel.run(generations=10)
    per_group = vantorel.run(generations=10, per_group=True)
    # A level per institution, beside the altruist share or the average payoff.
    levels = len(vantorel._options.INSTITUTIONS)
    assert [population[c].dtype for c in population] == [np.int64] * 2 + [np.float64] * (1 + levels)
    assert [per_group[c].dtype for c in per_group] == [np.int64] * 5 + [np.float64] * (levels + 1)


@pytest.mark.parametrize("switches", [
    [(100, {"segmentation": True, "tax": True}), (250, {"tax": False})],
    [(100, {"seg": True, "tax": True}), "250:tax=off"],
    ["100:tax=on,seg=on", (250, {"tax": "off"})],
], ids=["by-institution-name", "by-short-name-and-text", "text-first"])
def test_switches_as_pairs_equal_the_runners_texts(switches):
    expected = vantorel.run(generations=400, switches=["100:seg=on,tax=on", "250:tax=off"])
    pd.testing.assert_frame_equal(vantorel.run(generations=400, switches=switches), expected, check_exact=True)


def test_a_run_continues_the_stream_its_predecessor_left():
    both = vantorel.run(generations=150, runs=2)
    first = vantorel.run(generations=150)
    second = vantorel.run(generations=150, stream_state=first.attrs["stream_state"])
    pd.testing.assert_frame_equal(both[both.run == 2].drop(columns="run").reset_index(drop=True),
                                  second.drop(columns="run"), check_exact=True)
    assert both.attrs["stream_state"] == second.attrs["stream_state"]


def test_output_is_the_runners_file_byte_for_byte(tmp_path):
    args = ["--generations", "300", "--per-group", "--every", "11", "--switch", "20:tax=on"]
    run_cli("run", *args, "--output", str(tmp_path / "cli.csv"))
    vantorel.run(**keywords(args), output=tmp_path / "python.csv")
    assert (tmp_path / "python.csv").read_bytes() == (tmp_path / "cli.csv").read_bytes()


def test_record_names_the_version_and_every_setting():
    record = vantorel.run(generations=5, tax=True).attrs["record"]
    assert record["command"] == "run"
    assert record["version"].startswith("vantorel ")
    assert record["settings"]["generations"] == 5 and record["settings"]["tax"] is True

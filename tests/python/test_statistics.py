"""Own statistics from Python: the statistics= keyword of sweep, run and World gives the
runner's `sweep --statistic` columns, and refuses what the runner refuses."""
from io import StringIO

import numpy as np
import pandas as pd
import pytest

import vantorel
from conftest import run_cli

EXPRESSIONS = ["groups.corr(altruist_share, tax_rate)", "groups.sd(altruist_share)", "max(altruist_share)",
               "first_reach(altruist_share, 0.5)", "corr(altruist_share, mean_tax_rate)"]
COLUMNS = ["groups_corr_altruist_share_tax_rate", "groups_sd_altruist_share", "max_altruist_share",
           "first_reach_altruist_share_0.5", "corr_altruist_share_mean_tax_rate"]
OPTIONS = {"agents": 60, "groups": 6, "generations": 80, "initial_altruists": 0.5, "mutation": 0.05,
           "tax": "on"}


def runner_rows(*args):
    stdout, _, _ = run_cli("sweep", *args)
    return pd.read_csv(StringIO(stdout), float_precision="round_trip")


@pytest.mark.parametrize("window", [None, "20:60"])
def test_sweep_keyword_gives_the_runners_columns(window, tmp_path):
    flags = [f"--{name.replace('_', '-')}={value}" for name, value in OPTIONS.items()]
    flags += ["--replicates=3", "--jobs=1"] + [f"--statistic={text}" for text in EXPRESSIONS]
    if window:
        flags.append(f"--window={window}")
    expected = runner_rows(*flags)
    rows = vantorel.sweep(replicates=3, statistics=EXPRESSIONS, window=window, progress=False, **OPTIONS)
    assert list(rows.columns[-len(COLUMNS):]) == COLUMNS
    # read() takes the runner's file with its own columns, as the same numbers.
    run_cli("sweep", *flags, "--output", str(tmp_path / "s.csv"))
    read = vantorel.read(tmp_path / "s.csv")
    for column in COLUMNS:
        assert rows[column].dtype == np.float64
        np.testing.assert_array_equal(rows[column].to_numpy(), expected[column].to_numpy(np.float64),
                                      err_msg=column)
        np.testing.assert_array_equal(read[column].to_numpy(np.float64), rows[column].to_numpy(), err_msg=column)


def test_run_and_world_give_a_tasks_statistics_over_the_whole_run():
    task = vantorel.sweep(replicates=2, statistics=EXPRESSIONS, progress=False, **OPTIONS).iloc[1]
    start = {"rng": task.rng, "stream_state": task.start_state}
    frame = vantorel.run(statistics=EXPRESSIONS, runs=2, **start, **OPTIONS)
    statistics = pd.DataFrame(frame.attrs["statistics"])
    assert list(statistics.columns) == ["run"] + COLUMNS
    assert list(statistics.run) == [1, 2]
    world = vantorel.World(statistics=EXPRESSIONS, **start, **OPTIONS)
    assert all(np.isnan(value) for value in world.statistics.values())
    world.run(30).run()
    for column in COLUMNS:
        np.testing.assert_equal(statistics[column][0], task[column], err_msg=column)
        np.testing.assert_equal(world.statistics[column], task[column], err_msg=column)
    assert "statistics" not in vantorel.run(generations=5).attrs


@pytest.mark.parametrize("call", [vantorel.run, vantorel.sweep, vantorel.World])
def test_bad_statistics_are_refused_naming_them(call):
    with pytest.raises(ValueError, match=r"--statistic max\(altruist_shares\): .*did you mean altruist_share\?"):
        call(statistics=["max(altruist_shares)"], generations=5)
    with pytest.raises(ValueError, match="heads the column mean_altruist_share"):
        call(statistics="mean(altruist_share)", generations=5)
    with pytest.raises(TypeError, match="statistics"):
        call(statistics=[0.5], generations=5)

"""Files of earlier versions from Python: those kept in tests/data/VERSION/ (written by that
version's build) and frames without a column this version writes, as a version before the
column would have written them. read() and summarize() take what they need; a usual
statistic that is missing is left out with one warning; one asked for is refused by name."""
import warnings
from pathlib import Path

import pytest

import vantorel
from vantorel import _core, _options
from conftest import run_cli

DATA = Path(__file__).resolve().parents[1] / "data"
KEPT = sorted(folder for folder in DATA.iterdir() if folder.is_dir())
FILES = ["run.csv", "run.csv.gz", "per-group.csv", "sweep.csv"]


@pytest.mark.parametrize("folder", KEPT, ids=[folder.name for folder in KEPT])
def test_every_kept_file_is_read_and_summed_up(folder):
    with warnings.catch_warnings():
        warnings.simplefilter("error")  # nothing to warn of in a complete result
        frames = {name: vantorel.read(folder / name) for name in FILES}
        assert all(len(frame) > 0 and frame.attrs["record"] for frame in frames.values())
        assert len(vantorel.summarize(folder / "run.csv")) == 1
        assert len(vantorel.summarize(frames["run.csv.gz"])) == 1
        table = vantorel.summarize(folder / "sweep.csv", by=["migration", "tax"],
                                   statistics=["first_majority_generation", "first_reach_altruist_share_0.5"])
    # Reached by 1, 0, 2 and 2 of the 3 tasks at migration 0.1 with tax off and on, 0.3 off
    # and on (tests/data/*/README.md); the median over all three only where two reached.
    for stat in ("first_majority_generation", "first_reach_altruist_share_0.5"):
        assert list(table[f"{stat}_n"]) == [3, 3, 3, 3]
        assert list(table[f"{stat}_reached"]) == [1, 0, 2, 2]
        assert table[f"{stat}_median"].isna().tolist() == [True, True, False, False]
        assert f"{stat}_mean" not in table.columns
        assert table[f"{stat}_reached_mean"].notna().tolist() == [True, False, True, True]


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("earlier")
    sweep, runs = folder / "sweep.csv", folder / "runs.csv"
    run_cli("sweep", "--war", "0.1,0.3", "--tax", "on,off", "--replicates", "2", "--generations", "40",
            "--agents", "40", "--groups", "4", "--initial-altruists", "0.5", "--jobs", "2", "--output", str(sweep))
    run_cli("run", "--generations", "40", "--runs", "2", "--agents", "40", "--groups", "4", "--output", str(runs))
    return {"sweep": sweep, "runs": runs}


def usual_statistic():
    return _core.default_statistics()[0]


def last_series():
    """The last measure of population rows, as a later version's would be."""
    return [name for name, _kind, role, files, _empty in _options.COLUMNS
            if role == "measure" and "population rows" in files][-1]


def test_a_usual_statistic_a_frame_lacks_is_left_out_with_one_warning(files):
    rows = vantorel.read(files["sweep"])
    old = rows.drop(columns=[usual_statistic()])
    with pytest.warns(UserWarning) as said:
        table = vantorel.summarize(old, by="tax", where={"war": 0.3})
    assert [str(w.message) for w in said] == [
        f"the DataFrame: no column {usual_statistic()} (written by an earlier version); left out"]
    assert f"{usual_statistic()}_n" not in table.columns
    with pytest.raises(ValueError, match=f"--stat {usual_statistic()}: no such column in the DataFrame "
                                         r"\(written by an earlier version"):
        vantorel.summarize(old, by="tax", where={"war": 0.3}, statistics=[usual_statistic()])


def test_run_rows_without_a_measure_are_summed_up_without_its_statistics(files):
    rows = vantorel.read(files["runs"])
    old = rows.drop(columns=[last_series()])
    with pytest.warns(UserWarning, match=f"no column {last_series()} \\(written by an earlier version\\); the "
                                         "statistics computed from it are left out") as said:
        table = vantorel.summarize(old)
    assert len(said) == 1
    assert not [name for name in table.columns if name.startswith(last_series())]


def test_a_first_passage_takes_no_contrast(files):
    with pytest.raises(ValueError, match="first_majority_generation is a first passage"):
        vantorel.contrast(files["sweep"], "tax", "off", "on", by="war", statistics=["first_majority_generation"])

"""vantorel.summarize and vantorel.contrast give the tables of `vantorel-cli summarize`,
number for number, from a file or from a DataFrame, and refuse what it refuses."""
import io
import shlex

import numpy as np
import pandas as pd
import pytest

import vantorel
from vantorel import _options
from conftest import run_cli

SWEEP = ("--war 0.1,0.3 --tax on,off --segmentation off --replicates 4 --generations 150 --initial-altruists 0.5 "
         "--switch 50:seg=on --burn-in 40")


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    folder = tmp_path_factory.mktemp("summary")
    sweep, runs = folder / "sweep.csv", folder / "runs.csv"
    run_cli("sweep", *shlex.split(SWEEP), "--jobs", "2", "--output", str(sweep))
    run_cli("run", "--generations", "120", "--runs", "4", "--initial-altruists", "0.5", "--output", str(runs))
    return {"sweep": sweep, "runs": runs}


def runners_table(path, args):
    stdout, _, _ = run_cli("summarize", str(path), *shlex.split(args))
    return pd.read_csv(io.StringIO(stdout), float_precision="round_trip", keep_default_na=False, na_values=[""])


# (file, keywords of vantorel.summarize or contrast, the runner's options)
CASES = [
    ("sweep", {"by": ["war", "tax"]}, "--by war,tax"),
    ("sweep", {"by": "tax", "statistics": ["mean_altruist_share", "first_majority_generation"],
               "where": {"war": 0.3}}, "--by tax --stat mean_altruist_share,first_majority_generation --where war=0.3"),
    ("sweep", {"by": ["war", "tax"], "statistics": "mean_seg_level"},
     "--by war,tax --stat mean_seg_level"),
    ("sweep", {"contrast": ("tax", "off", "on"), "by": ["war", "tax"]}, "--by war,tax --contrast tax=off:on"),
    ("sweep", {"contrast": ("war", 0.1, 0.3), "statistics": ["mean_altruist_share", "sd_altruist_share"],
               "where": {"tax": True}}, "--contrast war=0.1:0.3 --stat mean_altruist_share,sd_altruist_share "
                                        "--where tax=on"),
    ("runs", {"window": (30, 90)}, "--window 30:90"),
    ("runs", {"burn_in": 60, "statistics": ["mean_altruist_share"]}, "--burn-in 60 --stat mean_altruist_share"),
]


def call(data, kwargs):
    kwargs = dict(kwargs)
    if "contrast" in kwargs:
        return vantorel.contrast(data, *kwargs.pop("contrast"), **kwargs)
    return vantorel.summarize(data, **kwargs)


@pytest.mark.parametrize("source", ["path", "frame"])
@pytest.mark.parametrize("name, kwargs, args", CASES, ids=[args for _, _, args in CASES])
def test_the_tables_are_the_runners(files, source, name, kwargs, args):
    data = files[name] if source == "path" else vantorel.read(files[name])
    table = call(data, kwargs)
    expected = runners_table(files[name], args)
    assert list(table.columns) == list(expected.columns)
    pd.testing.assert_frame_equal(table, expected, check_exact=True, check_dtype=False)
    for column in table.columns:
        # An institution's level is n/a (NaN) in the groups where it was off throughout.
        level = any(name in column for _, _, name in _options.INSTITUTIONS)
        if column == "rows" or (column.endswith(("_n", "_n_a", "_n_b", "_reached")) and not level):
            assert table[column].dtype == np.int64, column
        elif column not in ("tax",):
            assert table[column].dtype == np.float64, column


def test_a_sweeps_frame_is_summed_up_as_its_file(files):
    """The rows straight from vantorel.sweep, never written, give the file's table."""
    rows = vantorel.sweep({"war": [0.1, 0.3], "tax": ["on", "off"]}, segmentation="off", replicates=4,
                          generations=150, initial_altruists=0.5, switches="50:seg=on", burn_in=40, progress=False)
    pd.testing.assert_frame_equal(vantorel.summarize(rows, by=["war", "tax"]),
                                  vantorel.summarize(files["sweep"], by=["war", "tax"]), check_exact=True)


@pytest.mark.parametrize("kwargs, args", [
    ({"by": ["tax"]}, "--by tax"),
    ({"by": ["war"], "statistics": ["war"]}, "--by war --stat war"),
    ({"by": ["colour"]}, "--by colour"),
    ({"by": ["war", "tax"], "where": {"war": 0.7}}, "--by war,tax --where war=0.7"),
    ({"by": ["war", "tax"], "contrast": ("tax", "off", "of")}, "--by war,tax --contrast tax=off:of"),
    ({"by": ["war", "tax"], "window": "10:20"}, "--by war,tax --window 10:20"),
], ids=["pooled", "not-a-statistic", "no-column", "no-row-kept", "no-such-value", "window-of-a-sweep"])
def test_refusals_are_the_runners(files, kwargs, args):
    _, stderr, status = run_cli("summarize", str(files["sweep"]), *shlex.split(args), check=False)
    assert status == 2
    with pytest.raises(ValueError) as refused:
        call(files["sweep"], kwargs)
    assert str(refused.value) == stderr.strip().removeprefix("vantorel-cli: ")


def test_a_frames_bad_row_is_named_by_its_position(files):
    rows = vantorel.read(files["sweep"])
    rows.loc[5, "war"] = np.inf
    with pytest.raises(ValueError, match=r"^the DataFrame: the row at position 5: ") as refused:
        vantorel.summarize(rows, by=["war", "tax"])
    assert "vantorel-" not in str(refused.value)


@pytest.mark.parametrize("call_it, message", [
    (lambda rows: vantorel.summarize([1, 2]), "data=[1, 2]: must be a DataFrame or the name of a file"),
    (lambda rows: vantorel.summarize(rows, by=[3]), "by=[3]: must be a column name or a list of them"),
    (lambda rows: vantorel.summarize(rows, statistics=5), "statistics=5: must be a column name"),
    (lambda rows: vantorel.summarize(rows, where=3), "where=3: must be {column: value or values}"),
    (lambda rows: vantorel.summarize(rows, window=(1, 2, 3)), "window=(1, 2, 3): must be 'FROM:TO'"),
    (lambda rows: vantorel.summarize(rows, burn_in=-1), "--burn-in -1: must be a whole number"),
    (lambda rows: vantorel.contrast(rows, None, "on", "off"), "column=None: must be the name of a column"),
    (lambda rows: vantorel.contrast(rows, "tax", "on", [1]), "b=[1]: must be a number, a text or True/False"),
], ids=["data", "by", "statistics", "where", "window", "burn-in", "column", "value"])
def test_keywords_are_strict(files, call_it, message):
    with pytest.raises(ValueError, match=None) as refused:
        call_it(vantorel.read(files["sweep"]))
    assert message in str(refused.value)

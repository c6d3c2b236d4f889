"""vantorel.sweep on a client: a local Dask cluster of two worker processes, or a
concurrent.futures executor, gives the runner's rows in task order, and refuses a shard;
with output=, the rows are written on the caller's side into the runner's file and record,
and resume=True sends only the tasks the file lacks."""
import concurrent.futures
import shlex
import shutil
import tomllib

import pandas as pd
import pytest

import vantorel
from conftest import keywords, read_csv_text, run_cli

ARGS = "--migration 0,0.2 --tax on,off --replicates 2 --generations 150 --switch 60:seg=on"


@pytest.fixture(scope="module")
def dask_client():
    distributed = pytest.importorskip("distributed")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster:
        with distributed.Client(cluster) as client:
            yield client


def thread_pool():
    return concurrent.futures.ThreadPoolExecutor(max_workers=2)


def process_pool():
    return concurrent.futures.ProcessPoolExecutor(max_workers=2)


@pytest.mark.parametrize("executor", ["dask", thread_pool, process_pool], ids=["dask", "threads", "processes"])
def test_a_client_runs_the_runners_tasks(executor, request):
    stdout, _, _ = run_cli("sweep", *shlex.split(ARGS), "--jobs", "1")
    kwargs = keywords(shlex.split(ARGS))
    grid = {"migration": [0, 0.2], "tax": ["on", "off"]}
    for name in grid:
        del kwargs[name]
    calls = []
    progress = lambda done, total: calls.append((done, total))  # noqa: E731
    if executor == "dask":
        rows = vantorel.sweep(grid, client=request.getfixturevalue("dask_client"), progress=progress, **kwargs)
    else:
        with executor() as pool:
            rows = vantorel.sweep(grid, client=pool, progress=progress, **kwargs)
    pd.testing.assert_frame_equal(rows, read_csv_text(stdout), check_exact=True, check_dtype=False)
    assert calls[-1] == (8, 8)
    assert "client" not in rows.attrs["record"]["settings"]


def test_a_shard_is_refused_with_a_client():
    with thread_pool() as pool, pytest.raises(ValueError, match="shard and client"):
        vantorel.sweep({"war": [0.1, 0.2]}, replicates=2, generations=10, shard="1/2", client=pool, progress=False)


def test_a_bad_value_is_refused_before_anything_is_sent():
    class Refuses:
        def submit(self, *args, **kwargs):
            raise AssertionError("a task was sent")
    with pytest.raises(ValueError, match="--replicates"):
        vantorel.sweep(replicates=0, client=Refuses(), progress=False)


class Counting:
    """A thread pool that keeps the shards it was sent."""

    def __init__(self):
        self.pool = thread_pool()
        self.shards = []

    def submit(self, function, plan, rest, shard):
        self.shards.append(shard)
        return self.pool.submit(function, plan, rest, shard)


@pytest.mark.parametrize("executor", ["dask", "threads"])
def test_with_output_the_rows_are_written_here_as_the_runner_writes_them(tmp_path, executor, request):
    ours, theirs = tmp_path / "py.csv", tmp_path / "cli.csv"
    run_cli("sweep", *shlex.split(ARGS), "--output", str(theirs))
    client = request.getfixturevalue("dask_client") if executor == "dask" else thread_pool()
    kwargs = keywords(shlex.split(ARGS))
    grid = {name: kwargs.pop(name) for name in ("migration", "tax")}
    rows = vantorel.sweep(grid, client=client, output=ours, progress=False, **kwargs)
    assert ours.read_bytes() == theirs.read_bytes()
    assert rows.equals(vantorel.read(theirs))
    with open(str(ours) + ".toml", "rb") as mine, open(str(theirs) + ".toml", "rb") as runners:
        assert tomllib.load(mine)["identity"] == tomllib.load(runners)["identity"]


def test_resume_on_a_client_sends_only_the_missing_tasks(tmp_path):
    out, whole = tmp_path / "s.csv", tmp_path / "whole.csv"
    run_cli("sweep", *shlex.split(ARGS), "--output", str(whole))
    lines = whole.read_text().splitlines(keepends=True)
    # Tasks 2, 5 and 7 are in the file already, out of order as finishing tasks leave them.
    out.write_text(lines[0] + lines[5] + lines[2] + lines[7])
    shutil.copy(str(whole) + ".toml", str(out) + ".toml")
    kwargs = keywords(shlex.split(ARGS))
    grid = {name: kwargs.pop(name) for name in ("migration", "tax")}
    client = Counting()
    vantorel.sweep(grid, client=client, output=out, resume=True, progress=False, **kwargs)
    assert sorted(client.shards) == ["1/8", "3/8", "4/8", "6/8", "8/8"]
    assert out.read_bytes() == whole.read_bytes()


def test_a_row_that_is_not_of_the_sweep_is_not_written(tmp_path):
    class Forger(Counting):
        def submit(self, function, plan, rest, shard):
            future = concurrent.futures.Future()
            result = function(plan, rest, shard)
            result["rows"] = [row.replace(",400,", ",401,", 1) for row in result["rows"]]
            future.set_result(result)
            return future
    out = tmp_path / "s.csv"
    with pytest.raises(ValueError, match="a row handed in: task [12] does not match this sweep"):
        vantorel.sweep({"war": [0.1, 0.2]}, replicates=1, generations=10, client=Forger(), output=out,
                       progress=False)
    with open(str(out) + ".toml", "rb") as record:
        assert tomllib.load(record)["provenance"]["status"].startswith("interrupted with 0 of 2")
    assert out.read_text().count("\n") == 1  # the header alone

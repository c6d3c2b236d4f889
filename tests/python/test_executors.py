"""vantorel.sweep on a client: a local Dask cluster of two worker processes, or a
concurrent.futures executor, gives the runner's rows in task order, and refuses a shard."""
import concurrent.futures
import shlex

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

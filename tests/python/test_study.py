"""sweep(output=FILE) is the runner's study: the same file and record identity as
`vantorel-cli sweep --output`, reproduced from its record, continued with resume=True,
replaced only with force=True, refused as the runner refuses, interrupted through its
record; an experiment file runs as `vantorel-cli sweep --config` runs it."""
import os
import shlex
import textwrap
import tomllib

import pandas as pd
import pytest

import vantorel
from conftest import interrupted_child, keywords, read_csv_text, run_cli
from test_sweep import as_python_grid

ARGS = "--migration 0,0.2 --tax on,off --replicates 2 --generations 120 --switch 40:seg=on --seed 7"


def python_sweep(args, **more):
    grid, kwargs = as_python_grid(keywords(shlex.split(args)))
    return vantorel.sweep(grid, progress=False, **kwargs, **more)


def record(path):
    with open(str(path) + ".toml", "rb") as file:
        return tomllib.load(file)


@pytest.mark.parametrize("args", [
    pytest.param(ARGS, id="grid-and-switch"),
    pytest.param("--war 0.1:0.3:0.1 --case segmentation=on,tax=on --case migration=0.1 --replicates 2 "
                 "--generations 80 --window 20:60 --rng splitmix64", id="cases-and-window"),
    pytest.param("--agents 100 --groups 5 --replicates 3 --generations 60 --shard 2/3 --rng minstd", id="shard"),
])
def test_the_file_and_record_are_the_runners(tmp_path, args):
    ours, theirs, again = tmp_path / "py.csv", tmp_path / "cli.csv", tmp_path / "again.csv"
    rows = python_sweep(args, output=ours, jobs=2)
    run_cli("sweep", *shlex.split(args), "--output", str(theirs))
    assert ours.read_bytes() == theirs.read_bytes()
    assert record(ours)["identity"] == record(theirs)["identity"]
    assert record(ours)["provenance"]["status"] == "complete"
    # The record alone reproduces the file (a shard's record names its shard).
    shard = record(ours)["provenance"].get("shard")
    run_cli("sweep", "--config", str(ours) + ".toml", "--output", str(again), *(["--shard", shard] if shard else []))
    assert again.read_bytes() == ours.read_bytes()
    assert rows.equals(vantorel.read(ours))
    assert rows.attrs["record"]["identity"] == record(ours)["identity"]


def test_resume_runs_only_the_missing_tasks(tmp_path):
    out, whole = tmp_path / "s.csv", tmp_path / "whole.csv"
    run_cli("sweep", *shlex.split(ARGS), "--output", str(whole))
    # A sweep cut off after three rows, in the middle of the fourth.
    lines = whole.read_text().splitlines(keepends=True)
    out.write_text("".join(lines[:4]) + lines[4][:10])
    os.link(str(whole) + ".toml", str(out) + ".toml")
    rows = python_sweep(ARGS, output=out, resume=True)
    assert out.read_bytes() == whole.read_bytes()
    assert len(rows) == 8 and record(out)["provenance"]["tasks_done"] == 8


def refusal(args, *more):
    _, stderr, status = run_cli("sweep", *shlex.split(args), *more, check=False)
    assert status == 2
    return stderr.strip().removeprefix("vantorel-cli: ")


@pytest.mark.parametrize("first, second, python, cli", [
    (ARGS, ARGS, {}, []),
    (ARGS, ARGS.replace("--seed 7", "--seed 8"), {"resume": True}, ["--resume"]),
    (ARGS, ARGS, {"resume": True, "force": True}, ["--resume", "--force"]),
], ids=["exists", "other-experiment", "resume-and-force"])
def test_an_existing_result_is_refused_in_the_runners_words(tmp_path, first, second, python, cli):
    out = tmp_path / "s.csv"
    python_sweep(first, output=out)
    before = {p.name: p.read_bytes() for p in tmp_path.iterdir()}
    with pytest.raises(ValueError) as refused:
        python_sweep(second, output=out, **python)
    assert str(refused.value) == refusal(second, "--output", str(out), *cli)
    assert {p.name: p.read_bytes() for p in tmp_path.iterdir()} == before


def test_force_replaces_and_a_complete_result_resumes_to_itself(tmp_path):
    out = tmp_path / "s.csv"
    python_sweep(ARGS, output=out)
    first = out.read_bytes()
    python_sweep(ARGS, output=out, resume=True)
    assert out.read_bytes() == first
    python_sweep(ARGS.replace("--seed 7", "--seed 8"), output=out, force=True)
    assert out.read_bytes() != first and record(out)["seed"] == "8"


@pytest.mark.parametrize("kwargs, message", [
    ({"output": 3}, "output=3: must be a file name"),
    ({"output": ""}, "output='': must be a file name"),
    ({"output": "-"}, "output='-': must name a file"),
    ({"output": "s.csv", "resume": "yes"}, "resume='yes': must be True or False"),
    ({"output": "s.csv", "force": 1}, "force=1: must be True or False"),
    ({"resume": True}, "resume=True continues the file named by output="),
], ids=["number", "empty", "stdout", "resume-word", "force-number", "resume-without-output"])
def test_keywords_of_the_output_are_strict(tmp_path, monkeypatch, kwargs, message):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(ValueError) as refused:
        vantorel.sweep(replicates=1, generations=5, progress=False, **kwargs)
    assert message in str(refused.value)
    assert list(tmp_path.iterdir()) == []


# The child sweeps into a file, tasks of 50 generations and of ten million; it reports once
# the first tasks are written, then waits for SIGINT.
CHILD = textwrap.dedent("""
    import sys
    import vantorel
    announced = False
    def under_way(done, total):
        global announced
        if done > 0 and not announced:
            announced = True
            print("under way", flush=True)
    try:
        vantorel.sweep({"generations": [50, 10_000_000]}, replicates=4, jobs=2, output=sys.argv[1],
                       progress=under_way)
    except KeyboardInterrupt:
        print("KeyboardInterrupt", flush=True)
""")


def test_ctrl_c_leaves_a_record_that_says_interrupted(tmp_path):
    out = tmp_path / "s.csv"
    said, _ = interrupted_child(CHILD, str(out))
    assert said.split() == ["KeyboardInterrupt"]
    provenance = record(out)["provenance"]
    assert provenance["status"].startswith("interrupted with ")
    done = provenance["tasks_done"]
    assert 0 < done < 8 and len(out.read_text().splitlines()) == done + 1
    # The runner continues it from its record: the tasks not yet written are left.
    stdout, _, _ = run_cli("sweep", "--config", str(out) + ".toml", "--output", str(out), "--resume", "--dry-run")
    assert int(stdout) == 8 - done


STUDY = """command = "sweep"
migration = [0, 0.2]
tax = ["on", "off"]
generations = 90
switch = ["30:seg=on"]
replicates = 2
seed = 11
"""


def test_an_experiment_file_runs_as_the_runners_config(tmp_path):
    study, ours, theirs = tmp_path / "study.toml", tmp_path / "py.csv", tmp_path / "cli.csv"
    study.write_text(STUDY)
    rows = vantorel.experiment(study, output=ours, progress=False)
    run_cli("sweep", "--config", str(study), "--output", str(theirs))
    assert ours.read_bytes() == theirs.read_bytes() and len(rows) == 8
    # A record is an experiment file; a keyword wins over its key, as the command line does.
    fewer = vantorel.sweep(config=str(ours) + ".toml", replicates=1, progress=False)
    stdout, _, _ = run_cli("sweep", "--config", str(ours) + ".toml", "--replicates", "1", "--jobs", "1")
    pd.testing.assert_frame_equal(fewer, read_csv_text(stdout), check_exact=True, check_dtype=False)


@pytest.mark.parametrize("text, name, output", [
    ("command = \"sweep\"\nreplicate = 2\n", "study.toml", None),
    ("command = \"run\"\ngenerations = 5\n", "study.toml", None),
    # The file the sweep was given may not become the record of its output.
    (STUDY, "study.csv.toml", "study.csv"),
], ids=["unknown-key", "run-file", "config-as-the-record"])
def test_an_experiment_file_is_refused_as_the_runner_refuses_it(tmp_path, text, name, output):
    study = tmp_path / name
    study.write_text(text)
    kwargs, more = {}, []
    if output:
        kwargs = {"output": tmp_path / output, "force": True}
        more = ["--output", str(tmp_path / output), "--force"]
    with pytest.raises(ValueError) as refused:
        vantorel.experiment(study, progress=False, **kwargs)
    _, stderr, status = run_cli("sweep", "--config", str(study), *more, check=False)
    assert status == 2 and str(refused.value) == stderr.strip().removeprefix("vantorel-cli: ")
    assert study.read_text() == text

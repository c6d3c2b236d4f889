"""Bad values are refused as the runner refuses them, in its words; unknown names are not
options at all."""
import shlex

import pytest

import vantorel
from conftest import run_cli

RUN_CASES = [
    ({"agents": 10}, "--agents 10"),
    ({"mutation": 1.5}, "--mutation 1.5"),
    ({"migration": "abc"}, "--migration abc"),
    ({"generations": 2.5}, "--generations 2.5"),
    ({"runs": 0}, "--runs 0"),
    ({"every": 0}, "--every 0"),
    ({"switches": ["10:seg=maybe"]}, "--switch 10:seg=maybe"),
    ({"switches": [(-1, {"tax": True})]}, "--switch=-1:tax=on"),
    ({"switches": [(5, {"taxes": True})]}, "--switch 5:taxes=on"),
    ({"stream_state": 0}, "--stream-state 0"),
    ({"rng": "splitmix64", "stream_state": -1}, "--rng splitmix64 --stream-state=-1"),
    ({"rng": "foo"}, "--rng foo"),
    ({"tax": "maybe"}, "--tax maybe"),
]

SWEEP_CASES = [
    ({"grid": {"migration": "0,,1"}}, "--migration 0,,1"),
    ({"grid": {"war": "0.5:0.1:0.1"}}, "--war 0.5:0.1:0.1"),
    ({"grid": {"agents": [400, 10]}}, "--agents 400,10"),
    ({"grid": {"tax": ["on", "maybe"]}}, "--tax on,maybe"),
    ({"replicates": 0}, "--replicates 0"),
    ({"jobs": 0}, "--jobs 0"),
    ({"seed": 0, "rng": "minstd"}, "--seed 0 --rng minstd"),
    ({"shard": "4/3"}, "--shard 4/3"),
    ({"stream_spacing": 0, "rng": "minstd"}, "--stream-spacing 0 --rng minstd"),
    ({"switches": ["5:tax=x"]}, "--switch 5:tax=x"),
    ({"rng": "foo"}, "--rng foo"),
]


def runner_message(command, args):
    _, stderr, status = run_cli(command, *shlex.split(args), *(["--dry-run"] if command == "sweep" else []),
                                check=False)
    assert status == 2
    return stderr.strip().removeprefix("vantorel-cli: ")


@pytest.mark.parametrize("kwargs, args", RUN_CASES, ids=[args for _, args in RUN_CASES])
@pytest.mark.parametrize("front", ["run", "World"])
def test_run_options_are_refused_in_the_runners_words(front, kwargs, args):
    if front == "World" and ("runs" in kwargs or "every" in kwargs):
        pytest.skip("a world has one run and keeps every generation")
    with pytest.raises(ValueError) as refused:
        getattr(vantorel, front)(**kwargs)
    assert str(refused.value) == runner_message("run", args)


@pytest.mark.parametrize("kwargs, args", SWEEP_CASES, ids=[args for _, args in SWEEP_CASES])
def test_sweep_options_are_refused_in_the_runners_words(kwargs, args):
    kwargs = dict(kwargs)
    with pytest.raises(ValueError) as refused:
        vantorel.sweep(kwargs.pop("grid", None), progress=False, **kwargs)
    assert str(refused.value) == runner_message("sweep", args)


@pytest.mark.parametrize("call", [
    lambda: vantorel.run(generation=10),
    lambda: vantorel.run(switch=["1:tax=on"]),
    lambda: vantorel.World(runs=2),
    lambda: vantorel.sweep(replicate=2),
    lambda: vantorel.sweep({"migrations": [0.1]}),
    lambda: vantorel.sweep({"tax": ["on"]}, tax="off"),
    lambda: vantorel.run(10),
], ids=["run-misspelt", "run-switch", "world-runs", "sweep-misspelt", "sweep-grid-misspelt",
        "sweep-grid-and-keyword", "run-positional"])
def test_names_that_are_no_option_raise_type_error(call):
    with pytest.raises(TypeError):
        call()


@pytest.mark.parametrize("call, message", [
    (lambda: vantorel.run(runs="+2"), "--runs +2: must be a whole number from 1 to 2147483647, in decimal digits only"),
    (lambda: vantorel.run(runs=" 2"), "--runs ' 2': must be a whole number"),
    (lambda: vantorel.run(every="1_0"), "--every 1_0: must be a whole number"),
    (lambda: vantorel.run(runs=2.0), "--runs 2.0: must be a whole number"),
    (lambda: vantorel.run(runs=True), "--runs True: must be a whole number"),
    (lambda: vantorel.run(runs=2**40), "--runs 1099511627776: must be a whole number from 1 to 2147483647"),
    (lambda: vantorel.run(runs=2**31 - 1), "--runs 2147483647: "),
    (lambda: vantorel.run(per_group="no"), "--per-group no: must be True or False"),
    (lambda: vantorel.World().run(1.5), "World.run(generations) 1.5: must be a whole number"),
    (lambda: vantorel.sweep(burn_in="0x10", progress=False), "--burn-in 0x10: must be a whole number from 0"),
    (lambda: vantorel.sweep(replicates="1e3", progress=False), "--replicates 1e3: must be a whole number"),
], ids=["plus", "space", "underscore", "real", "bool", "too-large", "too-many-rows", "per-group-word",
        "world-real", "burn-in-hex", "replicates-exponent"])
def test_keywords_are_read_as_strictly_as_the_runner_reads_them(call, message):
    with pytest.raises(ValueError) as refused:
        call()
    assert str(refused.value).startswith(message)
    assert "vector" not in str(refused.value) and "incompatible" not in str(refused.value)


@pytest.mark.parametrize("kwargs, message", [
    ({"grid": [("war", [0.1])]}, "grid=[('war', [0.1])]: must be a dict"),
    ({"rng": 1}, "rng=1: must be a text"),
    ({"shard": 2}, "shard=2: must be a text"),
    ({"cases": "segmentation=on"}, "cases='segmentation=on': must be a list of cases"),
    ({"window": 30}, "window=30: must be 'FROM:TO' or a pair"),
    ({"progress": "yes"}, "progress='yes': must be True, False or a callable"),
    ({"client": "tcp://scheduler:8786"}, "client='tcp://scheduler:8786': must be a dask.distributed Client"),
    ({"config": 7}, "config=7: must be a file name"),
], ids=["grid", "rng", "shard", "cases", "window", "progress", "client", "config"])
def test_sweeps_other_keywords_are_refused_by_name(kwargs, message):
    kwargs = dict(kwargs)
    with pytest.raises(ValueError) as refused:
        vantorel.sweep(kwargs.pop("grid", None), replicates=1, generations=5, **kwargs)
    assert message in str(refused.value)

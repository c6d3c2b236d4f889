"""vantorel.World steps the run's own generations: its rows are vantorel.run's."""
import numpy as np
import pandas as pd
import pytest

import vantorel

# The per-group rows' measures in their order, as the column list declares them.
MEASURES = [name for name, _kind, role, files, _empty in vantorel._options.COLUMNS
            if role == "measure" and "per-group rows" in files]

OPTIONS = [
    pytest.param({}, id="defaults"),
    pytest.param({"segmentation": "on", "tax": True, "war": 1, "agents": 300, "initial_altruists": 0.5},
                 id="institutions-and-war"),
    pytest.param({"switches": [(30, {"tax": True}), (50, {"segmentation": True, "tax": False})],
                  "rng": "splitmix64", "stream_state": 7}, id="switches-splitmix64"),
]


@pytest.mark.parametrize("options", OPTIONS)
def test_stepping_gives_the_rows_of_run(options):
    expected = vantorel.run(generations=120, **options)
    world = vantorel.World(generations=120, **options)
    for _ in range(40):
        world.step()
    world.run(50).run()
    assert world.generation == 120
    pd.testing.assert_frame_equal(world.population, expected, check_exact=True)
    assert world.stream_state == expected.attrs["stream_state"]


@pytest.mark.parametrize("options", OPTIONS)
def test_groups_are_the_per_group_rows_of_the_last_generation(options):
    expected = vantorel.run(generations=60, per_group=True, **options)
    last = expected[expected.generation == 59].reset_index(drop=True)
    groups = vantorel.World(generations=60, **options).run().groups
    for column in MEASURES:
        np.testing.assert_array_equal(groups[column], last[column].to_numpy(), err_msg=column)


def test_wars_won_add_up_to_the_sweeps_count():
    # Task 1 of a minstd sweep starts from the seed itself, so a world from that state is its run.
    summary = vantorel.sweep(replicates=1, generations=200, war=0.5, rng="minstd", progress=False)
    world = vantorel.World(generations=200, war=0.5)
    won = 0
    for _ in range(200):
        groups = world.step().groups
        won += int(groups["won"].sum())
        assert not (groups["won"] & ~groups["survived"]).any()
    assert won == summary.wars[0]


def test_groups_are_a_structured_array_of_the_named_fields():
    groups = vantorel.World(groups=8, agents=64).step().groups
    assert groups.dtype.names == (*MEASURES, "won", "survived")
    assert groups["won"].dtype == np.bool_ and len(groups) == 8 and groups["size"].sum() == 64


def test_switches_show_which_institutions_are_on():
    world = vantorel.World(switches=[(2, {"tax": True})])
    every = vantorel._options.INSTITUTION_NAMES
    assert world.switches == {name: False for name in every}
    world.run(3)
    assert world.switches == {name: name == "tax" for name in every}

"""vantorel.World: a run's world, stepped one generation at a time."""
import inspect

import numpy as np
import pandas as pd

from . import _core, _options

_SIGNATURE = _options.keyword_signature(
    _options.MODEL_DEFAULTS + _options.BOX_DEFAULTS + _options.STREAM_DEFAULTS + [("statistics", ())])


class World:
    """The world of one run, built from the same options and stream as vantorel.run and
    stepped by the run's own generation step: stepping it through N generations gives the
    population rows of vantorel.run(generations=N, ...) with the same options.

    groups: the groups as a numpy structured array (size, altruists, the institutions'
    levels, avg_payoff, and won and survived for the last generation's war).
    population: the population rows of the generations run so far, as a DataFrame.
    statistics: with statistics=[...] (expressions as the runner's `sweep --statistic` takes
    them), their values over the generations run so far, {column name: value}, NaN where
    undefined.
    """

    def __init__(self, **options):
        values = _options.bind(_SIGNATURE, "World", options)
        self._world = _core.World(
            _options.model_texts(values), _options.switch_state_texts(values), _options.switch_texts(values["switches"]),
            _options.number_text(values["stream_state"]), str(values["rng"]),
            _options.statistic_texts(values["statistics"]))

    def step(self):
        """Runs one generation."""
        self._world.run(1)
        return self

    def run(self, generations=None):
        """Runs that many generations; by default up to the `generations` option's count."""
        if generations is None:
            generations = max(0, self._world.generations - self._world.generation)
        self._world.run(_options.whole_number(generations, "World.run(generations)", 0))
        return self

    @property
    def generation(self):
        """The generations run so far (the next one's number)."""
        return self._world.generation

    @property
    def stream_state(self):
        return self._world.stream_state

    @property
    def switches(self):
        """The switches as the last generation ran (the starting switches before the first)."""
        return dict(self._world.switches)

    @property
    def groups(self):
        columns = self._world.groups
        dtype = [(name, np.bool_ if name in ("won", "survived") else column.dtype)
                 for name, column in columns.items()]
        groups = np.empty(len(columns["won"]), dtype=dtype)
        for name, column in columns.items():
            groups[name] = column
        return groups

    @property
    def statistics(self):
        return dict(self._world.statistics)

    @property
    def population(self):
        return pd.DataFrame(self._world.population, copy=False)

    def __repr__(self):
        return f"<vantorel.World: {len(self._world.groups['won'])} groups, generation {self.generation}>"


World.__init__.__signature__ = inspect.Signature(
    [inspect.Parameter("self", inspect.Parameter.POSITIONAL_OR_KEYWORD)] + list(_SIGNATURE.parameters.values()))

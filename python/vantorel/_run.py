"""vantorel.run: the runs of `vantorel-cli run` as a DataFrame."""
import pandas as pd

from . import _core, _options, _record

_SIGNATURE = _options.keyword_signature(
    _options.MODEL_DEFAULTS + _options.BOX_DEFAULTS + _options.STREAM_DEFAULTS
    + [("runs", 1), ("per_group", False), ("every", 1), ("output", None), ("force", False), ("statistics", ())])


def run(**options):
    values = _options.bind(_SIGNATURE, "run", options)
    output = _options.path_text(values["output"], "output")
    columns, final_state, statistics = _core.run(
        _options.model_texts(values), _options.switch_state_texts(values), _options.switch_texts(values["switches"]),
        _options.number_text(values["stream_state"]), str(values["rng"]),
        _options.whole_number(values["runs"], "--runs"), _options.whole_number(values["every"], "--every"),
        _options.switch_value(values["per_group"], "--per-group"),
        output or "", _options.yes_no(values["force"], "force"),
        _options.statistic_texts(values["statistics"]))
    frame = pd.DataFrame(columns, copy=False)
    frame.attrs["stream_state"] = final_state
    frame.attrs["record"] = _record.make("run", values)
    if values["statistics"]:
        frame.attrs["statistics"] = {name: column.tolist() for name, column in statistics.items()}
    return frame


run.__signature__ = _SIGNATURE
run.__doc__ = """Runs the model as `vantorel-cli run` does and returns its rows as a DataFrame.

Every option of the runner is a keyword of the same name (underscores for dashes) and
default. The columns and values are those of the runner's CSV: population rows
(""" + _core.population_header().rstrip("\n").replace(",", ", ") + """) or, with
per_group=True, one row per group (""" + _core.per_group_header().rstrip("\n").replace(",", ", ") + """).
Rows are taken after each generation's step; every=K keeps the generations that are
multiples of K, and the last.

switches: a list of (generation, {"segmentation": True, "tax": False}), setting the
switches before that generation of every run (or the runner's texts "GEN:seg=on,tax=off").
runs: consecutive runs in one stream, each starting with the switches the last one left.
stream_state, rng: the stream's state when the first run starts and its generator.
output: also write the runner's CSV to this file, with its record beside it (FILE.toml),
as `vantorel-cli run --output` does: written whole or not at all, and refused while another
process writes it. force: replace an existing output (default False: refused).

statistics: statistics of one's own, as the runner's `sweep --statistic` takes them (e.g.
["max(altruist_share)", "groups.corr(altruist_share, tax_rate)"]; see docs/columns.md),
each over every generation of each run: attrs["statistics"] holds them as {"run": [...],
column name: [...]}, one value per run (NaN where undefined), for pd.DataFrame.

attrs["stream_state"] is the stream's state after the last run (continue the stream
with stream_state=...), attrs["record"] what made the rows. A bad value raises
ValueError with the runner's message; Ctrl-C raises KeyboardInterrupt.

Model options:
""" + "\n".join(f"  {name} (default {default}): {_options.MODEL_HELP[name]}"
                for name, default in _options.MODEL_DEFAULTS)

"""What the Python module's tests share: the runner to compare with and its outputs read
independently of the module."""
import os
import shlex
import signal
import subprocess
import sys
from pathlib import Path

import pandas as pd
import pytest

CLI = os.environ.get("VANTOREL_CLI", "")
GOLDEN_DIR = Path(__file__).resolve().parents[1] / "golden"


def run_cli(*args, check=True):
    """Runs vantorel-cli; returns (stdout, stderr, exit status)."""
    if not CLI:
        pytest.skip("VANTOREL_CLI does not name the runner")
    done = subprocess.run([CLI, *args], capture_output=True, text=True)
    if check and done.returncode != 0:
        raise AssertionError(f"vantorel-cli {shlex.join(args)} failed: {done.stderr}")
    return done.stdout, done.stderr, done.returncode


def read_csv_text(text):
    """The runner's CSV as pandas reads it with exact reals; the statistics that the column
    list declares may be empty (the window's means, the deviation, the first majority and
    the correlations, for every institution) read an empty field as NaN."""
    from io import StringIO
    from vantorel import _options
    empty = sorted({name for name, _kind, _role, _files, may_be_empty in _options.COLUMNS if may_be_empty})
    return pd.read_csv(StringIO(text), float_precision="round_trip", keep_default_na=False,
                       na_values={name: [""] for name in empty})


def keywords(args):
    """A runner's command line (`--name VALUE`, `--per-group`, repeated `--switch`) as the
    keywords of vantorel.run and vantorel.sweep, the values as the runner's texts."""
    kwargs = {}
    args = list(args)
    while args:
        flag = args.pop(0)
        name = flag.lstrip("-").replace("-", "_")
        if name == "per_group":
            kwargs[name] = True
        elif name in ("switch", "case"):
            kwargs.setdefault(name + "es" if name == "switch" else name + "s", []).append(args.pop(0))
        else:
            kwargs[name] = args.pop(0)
    return kwargs


def stream_state(stderr):
    """The `stream-state N` the runner reports."""
    return int(next(line for line in stderr.splitlines() if line.startswith("stream-state ")).split()[1])


def interrupted_child(script, *args):
    """Runs `script` in a child Python, sends it SIGINT once it prints "under way" and
    returns what it printed after that and its exit status."""
    child = subprocess.Popen([sys.executable, "-c", script, *args], stdout=subprocess.PIPE, text=True,
                             env=dict(os.environ))
    try:
        assert child.stdout.readline().strip() == "under way"
        child.send_signal(signal.SIGINT)
        out, _ = child.communicate(timeout=300)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    return out, child.returncode

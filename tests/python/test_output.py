"""run(output=FILE) is written as the runner's --output: staged, locked, recorded, and an
existing result replaced only with force=True."""
import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

import vantorel


def test_output_gets_the_runners_record_and_is_not_replaced_without_force(tmp_path):
    out = tmp_path / "r.csv"
    vantorel.run(generations=20, output=out)
    record = (tmp_path / "r.csv.toml").read_text()
    assert 'status = "complete"' in record and 'command = "run"' in record
    first = out.read_bytes()
    with pytest.raises(ValueError, match="the file exists; add --force"):
        vantorel.run(generations=30, output=out)
    assert out.read_bytes() == first
    vantorel.run(generations=30, output=out, force=True)
    assert out.read_bytes() != first
    assert sorted(p.name for p in tmp_path.iterdir()) == ["r.csv", "r.csv.toml"]


@pytest.mark.parametrize("make, message", [
    (lambda p: p.mkdir(), "is a folder"),
    (lambda p: os.symlink(p.parent / "victim", str(p) + ".lock"), "is not a lock file"),
    (lambda p: os.mkfifo(str(p) + ".lock"), "is not a lock file"),
], ids=["folder", "lock-link", "lock-fifo"])
def test_output_that_may_not_be_written_is_refused_before_any_work(tmp_path, make, message):
    (tmp_path / "victim").write_text("victim\n")
    out = tmp_path / "r.csv"
    make(out)
    with pytest.raises(ValueError, match=message):
        vantorel.run(generations=50_000_000, output=out, force=True)
    assert (tmp_path / "victim").read_text() == "victim\n"


def test_force_must_be_a_boolean(tmp_path):
    with pytest.raises(ValueError, match="force"):
        vantorel.run(generations=5, output=tmp_path / "r.csv", force="no")


# The child writes a long run over an existing result and is interrupted once under way.
CHILD = textwrap.dedent("""
    import sys
    import vantorel
    print("under way", flush=True)
    try:
        vantorel.run(generations=100_000_000, output=sys.argv[1], force=True)
    except KeyboardInterrupt:
        print("KeyboardInterrupt", flush=True)
""")


def test_an_interrupted_output_leaves_the_old_result_as_it_was(tmp_path):
    out = tmp_path / "r.csv"
    vantorel.run(generations=20, output=out)
    before = {p.name: p.read_bytes() for p in tmp_path.iterdir()}
    child = subprocess.Popen([sys.executable, "-c", CHILD, str(out)], stdout=subprocess.PIPE, text=True,
                             env=dict(os.environ))
    try:
        assert child.stdout.readline().strip() == "under way"
        # The run holds its lock once it writes: wait for the lock file, not for a time.
        while not os.path.exists(str(out) + ".lock"):
            assert child.poll() is None
            time.sleep(0.01)
        child.send_signal(signal.SIGINT)
        out_text, _ = child.communicate(timeout=300)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert out_text.split()[-1] == "KeyboardInterrupt"
    assert {p.name: p.read_bytes() for p in tmp_path.iterdir()} == before

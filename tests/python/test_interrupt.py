"""Ctrl-C during a long call raises KeyboardInterrupt promptly and leaves no thread behind."""
import textwrap

import pytest
from conftest import interrupted_child

# The child reports once the work is under way (the sweep's first progress call, the
# world's first generations), then waits for SIGINT; it prints what it caught and how
# many threads it has more than before the call.
CHILD = textwrap.dedent("""
    import os, sys, threading
    import vantorel

    def threads():
        return len(os.listdir("/proc/self/task"))

    before = threads()
    announced = False

    def under_way(*_):
        global announced
        if not announced:
            announced = True
            print("under way", flush=True)

    try:
        if sys.argv[1] == "sweep":
            vantorel.sweep({"war": [0.1, 0.2, 0.3, 0.4]}, replicates=10, generations=10_000_000, jobs=2,
                           progress=under_way)
        elif sys.argv[1] == "run":
            under_way()
            vantorel.run(generations=100_000_000)
        else:
            world = vantorel.World().run(10)
            under_way()
            world.run(100_000_000)
    except KeyboardInterrupt:
        print("KeyboardInterrupt", threading.active_count(), threads() - before, flush=True)
        sys.exit(0)
    print("finished", flush=True)
    sys.exit(1)
""")


@pytest.mark.parametrize("call", ["sweep", "run", "world"])
def test_sigint_raises_keyboard_interrupt_and_ends_every_thread(call):
    out, status = interrupted_child(CHILD, call)
    assert out.split() == ["KeyboardInterrupt", "1", "0"]
    assert status == 0

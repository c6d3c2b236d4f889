"""vantorel.read loads what the runner writes, exactly, with its record."""
import shlex

import numpy as np
import pandas as pd
import pytest

import vantorel
from conftest import run_cli


def written_and_made(tmp_path, command, args):
    """The runner's file of `command args`, and the frame the module makes of the same."""
    from conftest import keywords
    from test_sweep import as_python_grid
    path = tmp_path / "out.csv"
    run_cli(command, *shlex.split(args), "--output", str(path))
    if command == "run":
        return path, vantorel.run(**keywords(shlex.split(args)))
    grid, kwargs = as_python_grid(keywords(shlex.split(args)))
    return path, vantorel.sweep(grid, progress=False, **kwargs)


@pytest.mark.parametrize("command, args", [
    ("run", "--generations 200 --runs 2 --every 3"),
    ("run", "--generations 50 --per-group --segmentation on"),
    ("sweep", "--migration 0,0.1 --tax on,off --replicates 2 --generations 100 --switch 20:tax=on --jobs 1"),
    ("sweep", "--generations 0 --replicates 2 --jobs 1"),
], ids=["population", "per-group", "sweep", "sweep-no-generations"])
def test_read_gives_the_frame_the_module_returns(tmp_path, command, args):
    path, expected = written_and_made(tmp_path, command, args)
    pd.testing.assert_frame_equal(vantorel.read(path), expected, check_exact=True, check_dtype=False)


def test_text_columns_stay_text(tmp_path):
    path = tmp_path / "sweep.csv"
    run_cli("sweep", "--replicates", "1", "--generations", "3", "--tax", "on,off", "--output", str(path))
    frame = vantorel.read(path)
    assert frame.switches.tolist() == ["", ""] and frame.tax.tolist() == ["on", "off"]
    assert frame.wars.dtype == np.int64


@pytest.mark.parametrize("status, warns", [("complete", False), ("interrupted at task 3", True),
                                            ("running", True)])
def test_the_record_is_read_and_an_unfinished_one_warned_of(tmp_path, recwarn, status, warns):
    path = tmp_path / "run.csv"
    run_cli("run", "--generations", "5", "--output", str(path))
    (tmp_path / "run.csv.toml").write_text(
        f'command = "run"\ngenerations = 5\nidentity = "abc123"\n\n[provenance]\nstatus = "{status}"\n')
    frame = vantorel.read(path)
    assert frame.attrs["record"]["identity"] == "abc123"
    assert frame.attrs["record"]["provenance"]["status"] == status
    assert any("not complete" in str(w.message) for w in recwarn) == warns


def test_no_record_no_attrs(tmp_path):
    path = tmp_path / "run.csv"
    run_cli("run", "--generations", "5", "--output", str(path))
    (tmp_path / "run.csv.toml").unlink()
    assert "record" not in vantorel.read(path).attrs


def with_value(rows, header, column, value):
    """The rows with `column` of the first one set to `value`."""
    first, rest = rows.split("\n", 1)
    fields = first.split(",")
    fields[header.rstrip("\n").split(",").index(column)] = value
    return ",".join(fields) + "\n" + rest


def test_read_refuses_what_is_not_a_whole_file_of_the_runner(tmp_path):
    path = tmp_path / "sweep.csv"
    run_cli("sweep", "--replicates", "2", "--generations", "3", "--tax", "on,off", "--jobs", "1", "--output", str(path))
    text = path.read_text()
    header, rows = text[:text.index("\n") + 1], text[text.index("\n") + 1:]
    second = rows.index("\n") + 1
    cases = {
        "cut.csv": (text[:-3], "the file ends inside its last row"),
        "joined.csv": (text + text, "line 6: task 'task' is not a whole number (the header again"),
        "repeated.csv": (header + rows + rows, "line 6: task 1 again"),
        "inf.csv": (header + rows[:second] + rows[second:].replace(",400,", ",inf,", 1),
                    "line 3: agents 'inf' is not a whole number"),
        "nan.csv": (header + with_value(rows, header, "migration", "nan"), "line 2: migration 'nan' is not a finite number"),
        "unknown.csv": ("task,colour\n1,red\n", "'colour' is no column the runner writes"),
    }
    for name, (body, message) in cases.items():
        damaged = tmp_path / name
        damaged.write_text(body)
        with pytest.raises(ValueError) as refused:
            vantorel.read(damaged)
        assert message in str(refused.value), name
        assert str(damaged) in str(refused.value)
    for special in ["/dev/zero", str(tmp_path)]:
        with pytest.raises(ValueError, match="not a regular file"):
            vantorel.read(special)
    (tmp_path / "sweep.csv.toml").write_text("a.b = [1,\n")
    with pytest.raises(ValueError, match="sweep.csv.toml: not a record"):
        vantorel.read(path)


@pytest.mark.parametrize("suffix", [".gz", ".zst"])
def test_a_compressed_file_reads_as_the_plain_one_with_its_record(tmp_path, suffix):
    for command, args in [("run", ["--generations", "60", "--per-group"]),
                          ("sweep", ["--replicates", "2", "--generations", "20", "--tax", "on,off", "--jobs", "1"])]:
        plain, packed = tmp_path / f"{command}.csv", tmp_path / f"{command}.csv{suffix}"
        run_cli(command, *args, "--output", str(plain))
        run_cli(command, *args, "--output", str(packed))
        frame = vantorel.read(packed)
        pd.testing.assert_frame_equal(frame, vantorel.read(plain), check_exact=True)
        assert frame.attrs["record"]["provenance"]["status"] == "complete"
    # Written by Python's own gzip, in two members: read as one text.
    if suffix == ".gz":
        import gzip
        text = plain.read_bytes()
        joined = tmp_path / "joined.csv.gz"
        middle = text.index(b"\n", len(text) // 2) + 1
        joined.write_bytes(gzip.compress(text[:middle]) + gzip.compress(text[middle:]))
        pd.testing.assert_frame_equal(vantorel.read(joined), vantorel.read(plain), check_exact=True)


@pytest.mark.parametrize("suffix", [".gz", ".zst"])
def test_a_damaged_compressed_file_is_refused_naming_it(tmp_path, suffix):
    path = tmp_path / f"run.csv{suffix}"
    run_cli("run", "--generations", "200", "--output", str(path))
    data = path.read_bytes()
    corrupt = bytearray(data)
    corrupt[len(data) // 2] ^= 0x10
    format = "gzip" if suffix == ".gz" else "zstd"
    cases = {
        "cut": (data[:-9], "the file was cut short"),
        "corrupt": (bytes(corrupt), ""),  # found in the data, or by its checksum, or as rows broken by it
        "plain": (b"run,generation\n", f"not {format} data, though its name ends in {suffix}"),
    }
    for name, (body, message) in cases.items():
        damaged = tmp_path / f"{name}.csv{suffix}"
        damaged.write_bytes(body)
        with pytest.raises(ValueError) as refused:
            vantorel.read(damaged)
        assert message in str(refused.value), name
        assert str(damaged) in str(refused.value), name


@pytest.mark.parametrize("command, args", [
    ("run", "--generations 60 --runs 2 --every 7"),
    ("run", "--generations 20 --per-group --tax on"),
    # migration and war hold whole values only: still reals, as from a sweep that varies them.
    ("sweep", "--migration 0 --war 0 --tax on,off --replicates 2 --generations 80 --jobs 1"),
    ("sweep", "--generations 30 --replicates 2 --rng splitmix64 --seed 18446744073709551615 --jobs 1"),
], ids=["population", "per-group", "whole-reals", "big-states"])
def test_each_column_has_one_dtype_wherever_it_comes_from(tmp_path, command, args):
    path, made = written_and_made(tmp_path, command, args)
    assert vantorel.read(path).equals(made)

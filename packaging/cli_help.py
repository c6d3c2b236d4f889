"""Reads the --help of a CLI11 program into its parts, for the man pages and the bash
completion that the build makes from it (man_page.py, bash_completion.py).

CLI11 prints a description, a `Usage:` line, then blocks headed `Positionals:`,
`Options:` and `Subcommands:` whose entries are two-space indented, with the description
in a column of its own (on the next line when the entry is too long), and last any
footer paragraphs.
"""
import os
import re
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field


@dataclass
class Entry:
    """One line of a block: an option, a positional or a subcommand."""

    usage: str  # "--agents N=400", "-h,--help", "input TEXT REQUIRED", "run"
    description: str

    @property
    def names(self):
        """The option's names ("-h", "--help"), or the positional's or subcommand's name."""
        return self.usage.split(" ", 1)[0].split(",")

    @property
    def long_names(self):
        return [name for name in self.names if name.startswith("--")]

    @property
    def value(self):
        """What the option takes ("N=400", "TEXT:{on,off}=off"); empty for a flag."""
        parts = self.usage.split(" ", 1)
        return parts[1] if len(parts) > 1 else ""

    @property
    def choices(self):
        """The values an option allows when CLI11 lists them (TEXT:{a,b}), else []."""
        found = re.match(r"[A-Z]+:\{([^}]*)\}", self.value)
        return found.group(1).split(",") if found else []

    @property
    def kind(self):
        """What the value names: "file", "dir", "choice", "value", or "" for a flag."""
        if not self.value:
            return ""
        if self.choices:
            return "choice"
        word = re.split(r"[ =:]", self.value, maxsplit=1)[0]
        return {"FILE": "file", "DIR": "dir"}.get(word, "value")


@dataclass
class Help:
    description: list = field(default_factory=list)
    usage: str = ""
    blocks: dict = field(default_factory=dict)  # "Options" -> [Entry]
    footer: list = field(default_factory=list)  # paragraphs, each a list of lines

    def entries(self, block):
        return self.blocks.get(block, [])


def parse(text):
    help_ = Help()
    block = None
    paragraph = None
    for line in text.splitlines():
        stripped = line.strip()
        header = re.fullmatch(r"([A-Z][a-z]+):", stripped) if not line.startswith(" ") else None
        if stripped.startswith("Usage: ") and not help_.usage:
            help_.usage = stripped[len("Usage: "):]
            block = None
        elif not help_.usage:
            if stripped:
                help_.description.append(stripped)
        elif header:
            block = header.group(1)
            help_.blocks[block] = []
        elif not stripped:
            block = None
            paragraph = None
        elif block and re.match(r"  \S", line):
            usage, _, description = re.match(r"  (\S.*?)(\s{2,}(.*))?$", line).groups()
            help_.blocks[block].append(Entry(usage.strip(), (description or "").strip()))
        elif block and line.startswith("   ") and help_.blocks[block]:
            last = help_.blocks[block][-1]
            last.description = (last.description + " " + stripped).strip()
        else:
            block = None
            if paragraph is None:
                paragraph = []
                help_.footer.append(paragraph)
            paragraph.append(stripped)
    if not help_.usage:
        raise ValueError("no 'Usage:' line")
    return help_


def help_of(command):
    """Runs COMMAND... --help and reads what it prints; stops the build on a failure."""
    result = subprocess.run([*command, "--help"], capture_output=True, text=True)
    if result.returncode != 0 or not result.stdout:
        sys.exit(f"{' '.join(command)} --help exited with {result.returncode}: {result.stderr.strip()}")
    try:
        return parse(result.stdout)
    except ValueError as error:
        sys.exit(f"{' '.join(command)} --help: {error}")


def subcommands(help_):
    return [entry.names[0] for entry in help_.entries("Subcommands")]


def write_file(path, text):
    """Writes `text` to `path` whole or not at all: staged beside it, then renamed."""
    folder = os.path.dirname(os.path.abspath(path))
    handle, staged = tempfile.mkstemp(dir=folder, prefix=os.path.basename(path) + ".tmp-")
    try:
        with os.fdopen(handle, "w", encoding="ascii") as out:
            out.write(text)
        os.chmod(staged, 0o644)  # a page or script anyone may read, as an installed one is
        os.replace(staged, path)
    except BaseException:
        if os.path.exists(staged):
            os.unlink(staged)
        raise

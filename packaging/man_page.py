#!/usr/bin/env python3
"""Writes a command's man page from its own --help, and for a command with subcommands a
section for each of them from theirs, so that the page says what the program says.

    man_page.py --name vantorel-cli --summary TEXT --version 0.5.0 --output FILE
                [--note TEXT] [--see-also PAGE]... [--omit SUBCOMMAND]... -- COMMAND [WORD]...

COMMAND WORD... --help is the help read: `vantorel-plot plot` reads `vantorel-plot plot
--help`. The page carries no date, so that the same build writes the same bytes.
"""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_help  # noqa: E402


def roff(text):
    """Text as roff reads it: backslashes and minus signs escaped, other than ASCII as
    named glyphs, `code` in bold."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    text = "".join(c if ord(c) < 128 else f"\\[u{ord(c):04X}]" for c in text)
    return re.sub(r"`([^`]+)`", r"\\fB\1\\fR", text)


def line(text):
    """A line of running text, never read as a request."""
    text = roff(text)
    return "\\&" + text if text[:1] in (".", "'") else text


def machine_free(entry):
    """The entry's value without a default that the build machine chose, where the
    description says what the default is (--jobs N=15: default, the cores)."""
    value = entry.value
    if "(default:" in entry.description:
        value = re.sub(r"^([^\s=]+)=\S+", r"\1", value)
    return value


def entries(items):
    out = []
    for entry in items:
        names = ", ".join(f"\\fB{roff(name)}\\fR" for name in entry.names)
        value = machine_free(entry)
        out += [".TP", names + (" " + roff(value) if value else "")]
        if entry.description:
            out.append(line(entry.description))
    return out


def synopsis(invocation, help_):
    """The usage line with the words run in front: CLI11 names the parser's program, which
    for vantorel-plot is the runner it stands in for."""
    words = help_.usage.split()
    tail = " ".join(words[len(invocation):])
    return [".B " + roff(" ".join(invocation)), roff(tail)] if tail else [".B " + roff(" ".join(invocation))]


def body(help_, nested):
    """The description (under a command's own heading), arguments, options and notes."""
    out = []
    if help_.description and nested:
        out += [".PP", *map(line, help_.description)]
    for block, title in (("Positionals", "Arguments"), ("Options", "Options")):
        if help_.entries(block):
            out += [".PP", f"\\fI{title}:\\fR"] if nested else [f".SH {title.upper()}"]
            out += entries(help_.entries(block))
    for paragraph in help_.footer:
        out += [".PP", *map(line, paragraph)]
    return out


def page(args):
    invocation = [os.path.basename(args.command[0]), *args.command[1:]]
    top = cli_help.help_of(args.command)
    title = args.name.upper()
    out = [f'.TH "{roff(title)}" 1 "" "Vantorel {roff(args.version)}" "User Commands"',
           ".SH NAME", f"{roff(args.name)} \\- {roff(args.summary)}", ".SH SYNOPSIS"]
    commands = [name for name in cli_help.subcommands(top) if name not in args.omit]
    helps = {name: cli_help.help_of([*args.command, name]) for name in commands}
    out += synopsis(invocation, top)
    for name in commands:
        out += [".br", *synopsis([*invocation, name], helps[name])]
    out += [".SH DESCRIPTION", *map(line, top.description)]
    for note in args.note:
        out += [".PP", line(note)]
    out += body(top, nested=False)
    if top.entries("Subcommands"):
        out += [".SH COMMANDS"]
        out += entries(top.entries("Subcommands"))
        for name in commands:
            out += [f'.SS "{roff(" ".join([*invocation, name]))}"', *body(helps[name], nested=True)]
    out += [".SH SEE ALSO"]
    if args.see_also:
        out.append(",\n".join(f"\\fB{roff(p.split('(')[0])}\\fR({p.split('(')[1]}" for p in args.see_also))
        out.append(".PP")
    out.append(line("The guides, README.md and docs/, are installed in share/doc/vantorel "
                    "(/usr/share/doc/vantorel from the Debian package)."))
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--name", required=True)
    parser.add_argument("--summary", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--output", required=True)
    parser.add_argument("--note", action="append", default=[], help="a paragraph after the description")
    parser.add_argument("--see-also", action="append", default=[], help="a page such as vantorel(1)")
    parser.add_argument("--omit", action="append", default=[], help="a subcommand left without a section")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()
    text = page(args)
    cli_help.write_file(args.output, text)


if __name__ == "__main__":
    main()

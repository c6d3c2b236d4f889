#!/usr/bin/env python3
"""Writes the bash completion of a CLI11 program with subcommands from its own --help and
theirs: the subcommands, each one's long options, the values an option lists, and files
or folders where an option or an argument names one.

    bash_completion.py --output FILE [--omit SUBCOMMAND]... -- COMMAND

A subcommand left out with --omit completes by its name only (vantorel-cli's plot, in a
build without vantorel-plot). The script needs bash alone, not the bash-completion package.
"""
import argparse
import os
import re
import shlex
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cli_help  # noqa: E402


def words(items):
    return shlex.quote(" ".join(items))


def value_cases(options):
    """Case arms for the options that take a value: the values each lists, files, folders,
    and one arm for those whose value nothing can offer."""
    arms, grouped = [], {"file": [], "dir": [], "value": []}
    for entry in options:
        if entry.kind == "choice":
            arms.append(f"        {'|'.join(entry.names)}) _vantorel_offer {words(entry.choices)} ;;")
        elif entry.kind:
            grouped[entry.kind] += entry.names
    actions = {"file": " _vantorel_files -f ", "dir": " _vantorel_files -d ", "value": " "}
    for kind, names in grouped.items():
        if names:
            arms.append(f"        {'|'.join(names)}){actions[kind]};;")
    return arms


def script(program, top, helps):
    function = "_" + re.sub(r"\W", "_", program)
    top_words = cli_help.subcommands(top) + [name for entry in top.entries("Options") for name in entry.long_names]
    out = [
        f"# bash completion for {program}: its commands, their long options and the values those take.",
        f"# Made from {program}'s --help when it was built; do not edit.",
        "",
        "_vantorel_offer() {",
        '  local IFS=$\' \\t\\n\'',
        '  mapfile -t COMPREPLY < <(compgen -W "$1" -- "$cur")',
        "}",
        "",
        "_vantorel_files() {",
        "  compopt -o filenames 2>/dev/null",
        '  mapfile -t COMPREPLY < <(compgen "$1" -- "$cur")',
        "}",
        "",
        f"{function}() {{",
        '  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}',
        "  COMPREPLY=()",
        "  # bash splits --option=value at the =: the value is completed for the option.",
        '  if [[ $cur == "=" ]]; then',
        '    cur=""',
        '  elif [[ $prev == "=" ]] && ((COMP_CWORD > 2)); then',
        '    prev=${COMP_WORDS[COMP_CWORD - 2]}',
        "  fi",
        "  if ((COMP_CWORD == 1)); then",
        f"    _vantorel_offer {words(top_words)}",
        "    return",
        "  fi",
        "  local options",
        '  case ${COMP_WORDS[1]} in',
    ]
    for name, help_ in helps.items():
        options = help_.entries("Options")
        long_names = [long for entry in options for long in entry.long_names]
        arms = value_cases(options)
        out += [f"    {name})", f"      options={words(long_names)}"]
        if arms:
            out += ['      case $prev in', *arms, "        *) false ;;", "      esac && return"]
        out += ["      ;;"]
    out += [
        "    *) return ;;",
        "  esac",
        '  if [[ $cur == -* ]]; then',
        '    _vantorel_offer "$options"',
        "  else",
        "    _vantorel_files -f",
        "  fi",
        "}",
        f"complete -F {function} {program}",
    ]
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--output", required=True)
    parser.add_argument("--omit", action="append", default=[])
    parser.add_argument("command", nargs=1)
    args = parser.parse_args()
    top = cli_help.help_of(args.command)
    helps = {name: cli_help.help_of([*args.command, name])
             for name in cli_help.subcommands(top) if name not in args.omit}
    text = script(os.path.basename(args.command[0]), top, helps)
    cli_help.write_file(args.output, text)


if __name__ == "__main__":
    main()

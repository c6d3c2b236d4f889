#!/usr/bin/env bash
# The bash completion of vantorel-cli against the runner's own --help, read here apart from
# the script that made it: the commands, every command's long options, the values an
# option lists (after a space and after an =), and files or folders where a value names
# one. A command whose --help cannot be printed (plot, in a build without vantorel-plot)
# must complete no options.
#
#   completion-test.sh COMPLETION VANTOREL_CLI
set -euo pipefail
completion=$1 cli=$2

fail() {
  printf 'FAIL: %s\n' "$1" >&2
  exit 1
}

# shellcheck source=/dev/null
source "$completion"
registered=$(complete -p vantorel-cli) || fail "the completion registers nothing for vantorel-cli"
function=$(sed -n 's/^complete -F \([^ ]*\) vantorel-cli$/\1/p' <<<"$registered")
[ -n "$function" ] || fail "vantorel-cli is not completed by a function: $registered"

# What the completion offers for a command line (the last word is the one being completed),
# sorted, one a line.
offers() {
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  "$function"
  ((${#COMPREPLY[@]} == 0)) || printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
  local want=$1 got
  shift
  got=$(offers "$@")
  [ "$got" = "$want" ] || fail "$(printf '%q ' "$@")offers
$got
instead of
$want"
}

# The blocks of a --help: the first word of each entry of a block.
block() {
  awk -v block="$1:" '$0 == block { on = 1; next } /^$/ { on = 0 } on && /^  [^ ]/ { print $1 }'
}
sorted() { tr ' ' '\n' | sed '/^$/d' | sort; }

top=$("$cli" --help)
commands=$(block Subcommands <<<"$top")
[ -n "$commands" ] || fail "vantorel-cli --help lists no commands"
top_options=$(block Options <<<"$top" | tr ',' '\n' | grep -- '^--')
expect "$(printf '%s\n' $commands $top_options | sort)" vantorel-cli ''
expect summarize vantorel-cli su
expect "--help
--version" vantorel-cli --

for command in $commands; do
  if ! help=$("$cli" "$command" --help 2>/dev/null); then
    expect "" vantorel-cli "$command" --
    continue
  fi
  options=$(block Options <<<"$help" | tr ',' '\n' | grep -- '^--' | sort)
  expect "$options" vantorel-cli "$command" --
  # After a flag the options are offered again.
  expect "$options" vantorel-cli "$command" --force -
  # Each option whose values the help lists: those values, after a space or an = (which
  # bash makes a word of its own: `--rng=` is --rng and =, `--rng=s` is --rng, = and s).
  while read -r option values; do
    want=$(sorted <<<"${values//,/ }")
    expect "$want" vantorel-cli "$command" "$option" ''
    expect "$want" vantorel-cli "$command" "$option" =
    prefix=${want:0:1}
    expect "$(grep -- "^$prefix" <<<"$want")" vantorel-cli "$command" "$option" = "$prefix"
  done < <(sed -nE 's/^  (--[a-z-]+) [A-Z]+:\{([^}]*)\}.*/\1 \2/p' <<<"$help")
done

# After an option's value, the options again.
expect "$("$cli" run --help | block Options | tr ',' '\n' | grep -- '^--' | sort)" vantorel-cli run --generations 5 -

# Files and folders, in a scratch folder of a file and a folder.
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
cd "$work"
mkdir trajectories
: >run.csv
expect "run.csv" vantorel-cli run --output r
expect "run.csv
trajectories" vantorel-cli summarize ''
expect "trajectories" vantorel-cli sweep --trajectories ''
# A value nothing can offer: no guesses, no files.
expect "" vantorel-cli run --generations ''
expect "" vantorel-cli nosuchcommand --
echo "bash completion of vantorel-cli: matches its --help"

#!/usr/bin/env bash
# The shards of a sweep, run at the same time by GNU parallel and merged, give exactly the
# unsharded sweep; the merge refuses pieces that overlap or leave tasks out.
#
#   sweep-parallel-test.sh VANTOREL_CLI
set -euo pipefail
cli=$1
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

fail() {
  printf 'FAIL: %s\n' "$1" >&2
  exit 1
}

grid=(--agents 40 --groups 4 --generations 40 --migration 0,0.2 --tax on,off --replicates 3)
"$cli" sweep "${grid[@]}" --jobs 1 --output "$work/whole.csv"
tasks=$("$cli" sweep "${grid[@]}" --dry-run)
[ "$tasks" = 12 ] || fail "expected 12 tasks, the dry run says $tasks"

# -q passes every argument through as it is, without a shell reading it again.
parallel --will-cite --halt now,fail=1 -j 4 -q \
  "$cli" sweep "${grid[@]}" --jobs 1 --shard {}/4 --output "$work/shard {}.csv" ::: 1 2 3 4

"$cli" merge -n "$tasks" "$work/merged.csv" "$work"/shard\ {1,2,3,4}.csv
cmp "$work/whole.csv" "$work/merged.csv" || fail "the merged shards differ from the whole sweep"

if "$cli" merge "$work/bad.csv" "$work/shard 1.csv" "$work/shard 1.csv" 2>/dev/null; then
  fail "a shard merged twice was accepted"
fi
if "$cli" merge -n "$tasks" "$work/bad.csv" "$work/shard 1.csv" "$work/shard 2.csv" 2>/dev/null; then
  fail "a merge without two of the shards was accepted"
fi
grep -q '^status = "complete"$' "$work/merged.csv.toml" || fail "the merged record does not say complete"
"$cli" merge "$work/part.csv" "$work/shard 1.csv" "$work/shard 2.csv"
grep -q '^status = "incomplete: 6 of 12 tasks"$' "$work/part.csv.toml" || fail "a partial merge was not marked incomplete"

# A shard of another experiment (another war probability, another seed) is refused.
for other in "--war 0.5" "--seed 2"; do
  # shellcheck disable=SC2086
  "$cli" sweep "${grid[@]}" $other --jobs 1 --shard 2/4 --output "$work/other.csv" --force
  if "$cli" merge "$work/bad.csv" "$work/shard 1.csv" "$work/other.csv" "$work/shard 3.csv" 2>"$work/err"; then
    fail "a shard of another experiment ($other) was merged"
  fi
  grep -q "belongs to another experiment" "$work/err" || fail "unexpected refusal: $(cat "$work/err")"
done
cp "$work/shard 2.csv" "$work/unrecorded.csv"
if "$cli" merge "$work/bad.csv" "$work/shard 1.csv" "$work/unrecorded.csv" 2>/dev/null; then
  fail "a piece without a record was merged"
fi
head -c -3 "$work/shard 3.csv" >"$work/cut.csv"
cp "$work/shard 3.csv.toml" "$work/cut.csv.toml"
if "$cli" merge "$work/bad.csv" "$work/shard 1.csv" "$work/cut.csv" 2>/dev/null; then
  fail "a shard with a cut last row was accepted"
fi
[ ! -e "$work/bad.csv" ] || fail "a refused merge left an output"
echo "sweep shards under GNU parallel: ok"

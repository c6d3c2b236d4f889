#!/usr/bin/env bash
# scripts/slurm-sweep.sh against stand-ins for Slurm's commands, sbatch running each job on
# this machine at once: the shards and the merge give exactly the unsharded sweep with the
# mode the umask gives, arguments with spaces and shell syntax arrive unchanged and are
# never evaluated, bad submissions are refused before anything is queued, --status reads
# the states squeue and sacct report, and a resubmission waits for running shards, replaces
# a merge job that cannot run and queues only the shards that lack tasks.
#
#   slurm-sweep-test.sh VANTOREL_CLI SCRIPTS_DIR
set -euo pipefail
cli=$1
scripts=$2
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT
umask 022

fail() {
  printf 'FAIL: %s\n' "$1" >&2
  exit 1
}

mkdir "$work/bin" "$work/spool"
cat >"$work/bin/sbatch" <<'STANDIN'
#!/usr/bin/env bash
# Runs the job now (each task of an array in turn) from a copy of the script, as Slurm
# runs a copy from its spool, and prints a job id as --parsable does.
set -euo pipefail
printf 'sbatch' >>"$STANDIN_LOG"
printf ' [%s]' "$@" >>"$STANDIN_LOG"
printf '\n' >>"$STANDIN_LOG"
array="" cpus=1
while [ $# -gt 0 ]; do
  case $1 in
    --array=*) array=${1#--array=} ;;
    --cpus-per-task=*) cpus=${1#--cpus-per-task=} ;;
    --parsable | --job-name=* | --output=* | --dependency=afterok:*) ;;
    -*) echo "sbatch: unexpected option $1" >&2; exit 1 ;;
    *) break ;;
  esac
  shift
done
id=$(($(cat "$STANDIN_DIR/last-id" 2>/dev/null || echo 100) + 1))
echo "$id" >"$STANDIN_DIR/last-id"
copy=$STANDIN_DIR/spool/job-$id.sh
cp -- "$1" "$copy"
shift
if [ -n "$array" ]; then
  IFS=',' read -ra parts <<<"$array"
  for part in "${parts[@]}"; do
    for ((task = ${part%-*}; task <= ${part#*-}; task++)); do
      SLURM_ARRAY_TASK_ID=$task SLURM_CPUS_PER_TASK=$cpus bash "$copy" "$@" >&2
    done
  done
else
  bash "$copy" "$@" >&2
fi
echo "$id;cluster"
STANDIN
cat >"$work/bin/scontrol" <<'STANDIN'
#!/usr/bin/env bash
# `scontrol show config`, of which the script reads MaxArraySize.
[ "$*" = "show config" ] || { echo "scontrol: unexpected $*" >&2; exit 1; }
printf 'Configuration data as of 2024-01-01T00:00:00\nMaxArraySize            = %s\nMaxJobCount             = 10000\n' \
  "$(cat "$STANDIN_DIR/max-array" 2>/dev/null || echo 1001)"
STANDIN
cat >"$work/bin/squeue" <<'STANDIN'
#!/usr/bin/env bash
# Prints what the test left in squeue.out, says what squeue says of jobs it no longer
# knows when that is empty, and fails as without a controller when squeue.fail exists.
if [ -e "$STANDIN_DIR/squeue.fail" ]; then
  echo "slurm_load_jobs error: Unable to contact slurm controller (connect failure)" >&2
  exit 1
fi
if [ -s "$STANDIN_DIR/squeue.out" ]; then
  cat "$STANDIN_DIR/squeue.out"
else
  echo "slurm_load_jobs error: Invalid job id specified" >&2
  exit 1
fi
STANDIN
cat >"$work/bin/sacct" <<'STANDIN'
#!/usr/bin/env bash
# Prints what the test left in sacct.out; without it, a cluster that keeps no accounts.
if [ -s "$STANDIN_DIR/sacct.out" ]; then
  cat "$STANDIN_DIR/sacct.out"
else
  echo "Slurm accounting storage is disabled" >&2
  exit 1
fi
STANDIN
cat >"$work/bin/scancel" <<'STANDIN'
#!/usr/bin/env bash
printf 'scancel' >>"$STANDIN_LOG"
printf ' [%s]' "$@" >>"$STANDIN_LOG"
printf '\n' >>"$STANDIN_LOG"
STANDIN
chmod +x "$work/bin/"*
export PATH="$work/bin:$PATH" STANDIN_LOG="$work/sbatch.log" STANDIN_DIR="$work"
export VANTOREL_CLI="$cli" VANTOREL_CPUS=2

outdir="$work/out dir \$(touch $work/injected) ;x"
grid=(--agents 40 --groups 4 --generations 30 --war '0.1,0.5' --switch '5:seg=on,tax=on' --replicates 3)
bash "$scripts/slurm-sweep.sh" 4 "$outdir" "${grid[@]}" >"$work/submitted" 2>"$work/jobs.log" ||
  fail "submission failed: $(cat "$work/jobs.log")"
grep -q '^slurm-sweep: 6 tasks in 4 shards' "$work/submitted" || fail "unexpected report: $(cat "$work/submitted")"
[ "$(grep -c '^sbatch' "$work/sbatch.log")" = 2 ] || fail "expected the array and the merge job"
grep -q -- '--array=1-4\] \[--cpus-per-task=2\]' "$work/sbatch.log" || fail "not one array task per shard, 2 cores each: $(cat "$work/sbatch.log")"
"$cli" sweep "${grid[@]}" --jobs 1 --output "$work/whole.csv"
cmp "$work/whole.csv" "$outdir/sweep.csv" || fail "the merged sweep differs from the unsharded one"
[ ! -e "$work/injected" ] || fail "a shell evaluated an argument"
for made in sweep.csv slurm-sweep.jobs; do
  [ "$(stat -c %a -- "$outdir/$made")" = 644 ] || fail "$made: mode $(stat -c %a -- "$outdir/$made") under umask 022"
done

# Each shard runs with --jobs set to the cores Slurm gave the task, not to VANTOREL_CPUS.
cat >"$work/cli-args" <<'WRAP'
#!/usr/bin/env bash
printf '%s\n' "$*" >>"$STANDIN_DIR/cli-args.log"
exec "$REAL_CLI" "$@"
WRAP
chmod +x "$work/cli-args"
SLURM_ARRAY_TASK_ID=2 SLURM_CPUS_PER_TASK=3 REAL_CLI=$cli bash "$scripts/slurm-sweep.sh" --shard-job \
  "$work/cli-args" "$work" 4 "${grid[@]}" 2>/dev/null
grep -q -- '--shard 2/4 --jobs 3 ' "$work/cli-args.log" || fail "shard job ran: $(cat "$work/cli-args.log")"

# Refusals: the cluster's MaxArraySize, then SHARDS, OUTDIR and options, on the command
# line and in an experiment file (whose [provenance] table may hold a shard of its own).
: >"$work/sbatch.log"
printf 'command = "sweep"\ndry-run = true\n' >"$work/dry-run.toml"
printf 'replicates = 6\n"shard" = "1/2"\n' >"$work/shard.toml"
printf 'replicates = 6\ntrajectories = "t"\n' >"$work/trajectories.toml"
printf 'replicates = 6\n  output="x.csv"\n' >"$work/output.toml"
printf 'replicates = 6\n[provenance]\nshard = "1/2"\n' >"$work/record.toml"
refusals=(
  "1001|4|refused|dry-run.toml:2: dry-run: set by this script|--replicates 6 --config $work/dry-run.toml"
  "1001|4|refused|shard.toml:2: shard: set by this script|--config=$work/shard.toml"
  "1001|4|refused|trajectories.toml:2: trajectories|--config $work/trajectories.toml"
  "1001|4|refused|output.toml:2: output|--config $work/output.toml"
  "1001|7|refused|more shards than the sweep's 6 tasks|--config $work/record.toml"
  "1001|4|refused|--trajectories: every shard would write into the one folder|--replicates 6 --trajectories t"
  "1001|4|refused|--config $work: not a regular file|--replicates 6 --config $work"
  "1001|4|refused|--migration 2|--replicates 6 --migration 2"
  "1001|4|refused|--jobs: set by this script|--replicates 6 --jobs 2"
  "1001|4|refused|--output: set by this script|--replicates 6 --output x.csv"
  "1001|4|refused|--dry-run: set by this script|--replicates 6 --dry-run"
  "1001|4|refused|--resume: set by this script|--replicates 6 --resume"
  "1001|4|refused|--shard=1/2: set by this script|--replicates 6 --shard=1/2"
  "1001|0|refused|SHARDS 0|--replicates 6"
  "1001|7|refused|more shards than the sweep's 6 tasks|--replicates 6"
  "1001|4|run-%A|holds '%'|--replicates 6"
  "1001|4|run\\x|holds '%', '\\'|--replicates 6"
  "5|5|refused|MaxArraySize 5 allows at most 4 shards|--replicates 6"
  "1001|1001|refused|MaxArraySize 1001 allows at most 1000 shards|--replicates 1001 --rng splitmix64"
)
for refused in "${refusals[@]}"; do
  IFS='|' read -r max_array shards name reason options <<<"$refused"
  read -ra options <<<"$options"
  echo "$max_array" >"$work/max-array"
  if bash "$scripts/slurm-sweep.sh" "$shards" "$work/$name" --agents 40 --groups 4 --generations 30 \
    "${options[@]}" >/dev/null 2>"$work/refused.err"; then
    fail "accepted: $shards shards into $name with ${options[*]}"
  fi
  [ "$(wc -l <"$work/refused.err")" = 1 ] || fail "not refused in one line: $(cat "$work/refused.err")"
  grep -qF -- "$reason" "$work/refused.err" || fail "refused for another reason: $(cat "$work/refused.err")"
  [ ! -e "$work/$name" ] || fail "a refused sweep made its OUTDIR $name"
done
rm -f "$work/max-array"
[ ! -s "$work/sbatch.log" ] || fail "a refused sweep was queued: $(cat "$work/sbatch.log")"

# --status from what squeue and sacct report. A and M stand for the recorded array and
# merge jobs; shard 2 has one of its two tasks, shard 3 none of its one.
record() { sed -n "s/^$1 //p" "$outdir/slurm-sweep.jobs"; }
array=$(record array) merge=$(record merge)
if [ -z "$array" ] || [ -z "$merge" ]; then fail "no job ids recorded: $(cat "$outdir/slurm-sweep.jobs")"; fi
status_case() {
  local squeue=$1 sacct=$2 phrase
  shift 2
  rm -f "$work/squeue.fail"
  if [ "$squeue" = unreachable ]; then touch "$work/squeue.fail"; squeue=""; fi
  printf '%b' "${squeue//A_/${array}_}" | sed "s/^M|/$merge|/" >"$work/squeue.out"
  printf '%b' "${sacct//A_/${array}_}" >"$work/sacct.out"
  bash "$scripts/slurm-sweep.sh" --status "$outdir" >"$work/status" 2>&1 ||
    fail "--status failed: $(cat "$work/status")"
  for phrase in "$@"; do
    grep -qxF -- "$phrase" "$work/status" || fail "--status lacks '$phrase': $(cat "$work/status")"
  done
}
status_case "" "" "tasks: 6 of 6 done" "shards: 4 finished, 0 running, 0 pending, 0 failed of 4 (array job $array: shards 1-4)" \
  "merged: complete, $outdir/sweep.csv"
cp "$outdir/shard-2.csv" "$outdir/shard-3.csv" "$work/"
head -n 2 "$work/shard-2.csv" >"$outdir/shard-2.csv"
head -n 1 "$work/shard-3.csv" >"$outdir/shard-3.csv"
rm "$outdir/sweep.csv"
status_case "A_2|RUNNING|None\nA_3|PENDING|Resources\nM|PENDING|Dependency\n" "" "tasks: 4 of 6 done" \
  "shards: 2 finished, 1 running, 1 pending, 0 failed of 4 (array job $array: shards 1-4)" \
  "  shard 2: 1 of 2 tasks, running" "  shard 3: 0 of 1 tasks, pending" "merged: not yet; merge job $merge waits for the shards"
status_case "A_2|CANCELLED|None\nM|PENDING|DependencyNeverSatisfied\n" "A_3|TIMEOUT\nA_2|CANCELLED by 0\n" \
  "shards: 2 finished, 0 running, 0 pending, 2 failed of 4 (array job $array: shards 1-4)" \
  "  shard 2: 1 of 2 tasks, failed (cancelled)" "  shard 3: 0 of 1 tasks, failed (timeout)" \
  "merged: not yet; merge job $merge will not run as a shard failed: submit the same command again"
status_case "M|PENDING|DependencyNeverSatisfied\n" "" "  shard 2: 1 of 2 tasks, failed (ended)" "  shard 3: 0 of 1 tasks, failed (ended)"
status_case unreachable "" "shards: 2 finished, 0 running, 0 pending, 0 failed of 4, 2 unknown (array job $array: shards 1-4)" \
  "  shard 2: 1 of 2 tasks, unknown" "slurm: squeue cannot be asked; shard states from their files only" \
  "merged: not yet; the state of merge job $merge is unknown"

# A resubmission while shards are queued or running is refused, and so is one that cannot
# ask Slurm; once they have ended, the waiting merge job is cancelled and only the shards
# that lack tasks run.
: >"$work/sbatch.log"
for busy in "A_2|RUNNING|None\nM|PENDING|Dependency\n|still has 1 shards queued or running" \
  "A_2|COMPLETED|None\nA_3|COMPLETED|None\nM|RUNNING|None\n|merge job $merge of the previous submission is running" \
  "unreachable|cannot ask Slurm (squeue)"; do
  state=${busy%|*} reason=${busy##*|}
  rm -f "$work/squeue.fail"
  if [ "$state" = unreachable ]; then touch "$work/squeue.fail"; state=""; fi
  printf '%b' "${state//A_/${array}_}" | sed "s/^M|/$merge|/" >"$work/squeue.out"
  if bash "$scripts/slurm-sweep.sh" 4 "$outdir" "${grid[@]}" >/dev/null 2>"$work/refused.err"; then
    fail "resubmitted while the previous jobs were busy: $state"
  fi
  grep -qF -- "$reason" "$work/refused.err" || fail "refused for another reason: $(cat "$work/refused.err")"
done
[ ! -s "$work/sbatch.log" ] || fail "a refused resubmission was queued: $(cat "$work/sbatch.log")"
rm -f "$work/squeue.fail"
printf '%s|CANCELLED|None\n%s|PENDING|DependencyNeverSatisfied\n' "${array}_2" "$merge" >"$work/squeue.out"
: >"$work/sacct.out"
bash "$scripts/slurm-sweep.sh" 4 "$outdir" "${grid[@]}" >"$work/submitted" 2>"$work/jobs.log" ||
  fail "resubmission failed: $(cat "$work/jobs.log")"
grep -qxF "scancel [$merge]" "$work/sbatch.log" || fail "the merge job left waiting was not cancelled: $(cat "$work/sbatch.log")"
grep -q -- '--array=2-3\]' "$work/sbatch.log" || fail "not only shards 2 and 3 queued again: $(cat "$work/sbatch.log")"
cmp "$work/whole.csv" "$outdir/sweep.csv" || fail "the resumed sweep differs from the unsharded one"
: >"$work/squeue.out"
status_case "" "" "tasks: 6 of 6 done" "merged: complete, $outdir/sweep.csv"

# Once everything is there, nothing is queued.
: >"$work/sbatch.log"
bash "$scripts/slurm-sweep.sh" 4 "$outdir" "${grid[@]}" >"$work/submitted" 2>"$work/jobs.log" ||
  fail "a submission of a complete sweep failed: $(cat "$work/jobs.log")"
grep -q 'is complete already' "$work/submitted" || fail "unexpected report: $(cat "$work/submitted")"
[ ! -s "$work/sbatch.log" ] || fail "a complete sweep was queued again: $(cat "$work/sbatch.log")"
echo "slurm-sweep.sh with stand-ins for Slurm: ok"

#!/usr/bin/env bash
# scripts/slurm-sweep.sh against a stand-in sbatch that runs each job on this machine at
# once: the shards and the merge give exactly the unsharded sweep, arguments with spaces
# and shell syntax arrive unchanged and are never evaluated, and bad sweeps are refused
# before anything is queued.
#
#   slurm-sweep-test.sh VANTOREL_CLI SCRIPTS_DIR
set -euo pipefail
cli=$1
scripts=$2
work=$(mktemp -d)
trap 'rm -rf -- "$work"' EXIT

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
printf 'sbatch' >>"$SBATCH_STANDIN_LOG"
printf ' [%s]' "$@" >>"$SBATCH_STANDIN_LOG"
printf '\n' >>"$SBATCH_STANDIN_LOG"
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
copy=$SBATCH_STANDIN_SPOOL/job-$RANDOM.sh
cp -- "$1" "$copy"
shift
if [ -n "$array" ]; then
  for ((id = ${array%-*}; id <= ${array#*-}; id++)); do
    SLURM_ARRAY_TASK_ID=$id SLURM_CPUS_PER_TASK=$cpus bash "$copy" "$@" >&2
  done
else
  bash "$copy" "$@" >&2
fi
echo "$RANDOM;cluster"
STANDIN
chmod +x "$work/bin/sbatch"
export PATH="$work/bin:$PATH" SBATCH_STANDIN_LOG="$work/sbatch.log" SBATCH_STANDIN_SPOOL="$work/spool"
export VANTOREL_CLI="$cli" VANTOREL_CPUS=2

outdir="$work/out dir \$(touch $work/injected) ;x"
grid=(--agents 40 --groups 4 --generations 30 --war '0.1,0.5' --switch '5:seg=on,tax=on' --replicates 3)
bash "$scripts/slurm-sweep.sh" 4 "$outdir" "${grid[@]}" >"$work/submitted" 2>"$work/jobs.log" ||
  fail "submission failed: $(cat "$work/jobs.log")"
grep -q '^slurm-sweep: 6 tasks in 4 shards' "$work/submitted" || fail "unexpected report: $(cat "$work/submitted")"
[ "$(grep -c '^sbatch' "$work/sbatch.log")" = 2 ] || fail "expected the array and the merge job"
"$cli" sweep "${grid[@]}" --jobs 1 --output "$work/whole.csv"
cmp "$work/whole.csv" "$outdir/sweep.csv" || fail "the merged sweep differs from the unsharded one"
[ ! -e "$work/injected" ] || fail "a shell evaluated an argument"

: >"$work/sbatch.log"
small=(--agents 40 --groups 4 --generations 30 --replicates 6)
for refused in "4|--migration|2|--migration 2" "4|--jobs|2|--jobs: set by this script" \
  "4|--output|x.csv|--output: set by this script" "0|--war|0.5|SHARDS 0" "7|--war|0.5|more shards than"; do
  IFS='|' read -r shards option value reason <<<"$refused"
  if bash "$scripts/slurm-sweep.sh" "$shards" "$work/refused" "${small[@]}" "$option" "$value" \
    >/dev/null 2>"$work/refused.err"; then
    fail "accepted: $shards shards with $option $value"
  fi
  grep -qF -- "$reason" "$work/refused.err" || fail "refused for another reason: $(cat "$work/refused.err")"
done
[ ! -s "$work/sbatch.log" ] || fail "a refused sweep was queued: $(cat "$work/sbatch.log")"
echo "slurm-sweep.sh with a stand-in sbatch: ok"

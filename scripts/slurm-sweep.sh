#!/usr/bin/env bash
# Runs a sweep on a Slurm cluster: a job array with one shard of the sweep per array task,
# then a job that merges the shards into one CSV sorted by task.
#
#   scripts/slurm-sweep.sh SHARDS OUTDIR SWEEP-OPTION...
#
#   scripts/slurm-sweep.sh 40 /shared/runs/migration \
#       --migration 0:0.3:0.05 --tax on,off --replicates 200 --rng splitmix64
#
# Run it on a login node. OUTDIR must be on a file system that the compute nodes share;
# it receives shard-K.csv for each shard, the logs, and sweep.csv, the merged result.
# The sweep options are those of `vantorel-cli sweep` except --shard, --jobs, --output and
# --resume, which this script sets. The sweep is checked (`--dry-run`) before anything
# is queued.
#
# Settings from the environment:
#   VANTOREL_CLI   the vantorel-cli executable (default: build/cli/vantorel-cli beside
#                  this script's directory); it must be reachable from the nodes
#   VANTOREL_CPUS  cores per shard, the shard's --jobs (default 4)
#   SBATCH_*       Slurm's own input variables for anything else, e.g.
#                  SBATCH_PARTITION=long SBATCH_TIMELIMIT=04:00:00 SBATCH_ACCOUNT=...
#
# Every shard runs with --resume, so a shard cut short (time limit, node failure) keeps
# its complete rows: submit the same command again and each shard runs only the tasks it
# still lacks, then the merge runs again.
#
# No argument is ever evaluated by a shell: the options travel to the jobs as separate
# arguments of sbatch, and the jobs run vantorel-cli with them directly.
set -euo pipefail

die() {
  printf 'slurm-sweep: %s\n' "$1" >&2
  exit 2
}

whole_number() {
  [[ $1 =~ ^[1-9][0-9]{0,8}$ ]]
}

case ${1:-} in
  --shard-job)
    # In an array task: CLI OUTDIR SHARDS SWEEP-OPTION...
    [ $# -ge 4 ] || die "--shard-job: missing arguments"
    cli=$2 outdir=$3 shards=$4
    shift 4
    shard=${SLURM_ARRAY_TASK_ID:?--shard-job runs as a task of a Slurm job array}
    whole_number "$shard" || die "SLURM_ARRAY_TASK_ID $shard: not a shard number"
    jobs=${SLURM_CPUS_PER_TASK:-1}
    exec "$cli" sweep "$@" --shard "$shard/$shards" --jobs "$jobs" \
      --output "$outdir/shard-$shard.csv" --resume
    ;;
  --merge-job)
    # After the array: MERGE OUTDIR SHARDS TASKS
    [ $# -eq 5 ] || die "--merge-job: missing arguments"
    merge=$2 outdir=$3 shards=$4 tasks=$5
    pieces=()
    for ((k = 1; k <= shards; k++)); do pieces+=("$outdir/shard-$k.csv"); done
    exec "$merge" -n "$tasks" "$outdir/sweep.csv" "${pieces[@]}"
    ;;
esac

[ $# -ge 2 ] || die "usage: slurm-sweep.sh SHARDS OUTDIR SWEEP-OPTION..."
shards=$1 outdir=$2
shift 2
whole_number "$shards" || die "SHARDS $shards: must be a whole number, 1 or more"
cpus=${VANTOREL_CPUS:-4}
whole_number "$cpus" || die "VANTOREL_CPUS $cpus: must be a whole number, 1 or more"
for option in "$@"; do
  case $option in
    --shard | --shard=* | --jobs | --jobs=* | --output | --output=* | --resume)
      die "$option: set by this script; leave it out" ;;
  esac
done

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
cli=$(realpath -m -- "${VANTOREL_CLI:-$here/../build/cli/vantorel-cli}")
[ -x "$cli" ] || die "$cli: no vantorel-cli there (build it, or set VANTOREL_CLI)"
merge=$here/merge-sweep
self=$here/$(basename -- "${BASH_SOURCE[0]}")

mkdir -p -- "$outdir"
outdir=$(realpath -- "$outdir")

# Refuse a bad sweep now rather than on every node; the total number of tasks lets the
# merge check that none is missing.
tasks=$("$cli" sweep "$@" --dry-run) || die "the sweep options were refused (see above)"
"$cli" sweep "$@" --shard "1/$shards" --jobs "$cpus" --output "$outdir/shard-1.csv" --resume --dry-run \
  >/dev/null || die "the sweep options were refused (see above)"
[ "$tasks" -ge "$shards" ] || die "SHARDS $shards: more shards than the sweep's $tasks tasks"

array=$(sbatch --parsable --job-name=vantorel-sweep --array="1-$shards" --cpus-per-task="$cpus" \
  --output="$outdir/slurm-%A_%a.log" \
  "$self" --shard-job "$cli" "$outdir" "$shards" "$@")
array=${array%%;*}
merged=$(sbatch --parsable --job-name=vantorel-merge --dependency="afterok:$array" \
  --output="$outdir/slurm-merge-%j.log" \
  "$self" --merge-job "$merge" "$outdir" "$shards" "$tasks")
merged=${merged%%;*}
printf 'slurm-sweep: %s tasks in %s shards: array job %s, merge job %s; result in %s/sweep.csv\n' \
  "$tasks" "$shards" "$array" "$merged" "$outdir"

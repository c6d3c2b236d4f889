#!/usr/bin/env bash
# Runs a sweep on a Slurm cluster: a job array with one shard of the sweep per array task,
# then a job that merges the shards into one CSV sorted by task.
#
#   scripts/slurm-sweep.sh SHARDS OUTDIR SWEEP-OPTION...
#   scripts/slurm-sweep.sh --status OUTDIR
#
#   scripts/slurm-sweep.sh 40 /shared/runs/migration \
#       --migration 0:0.3:0.05 --tax on,off --replicates 200 --rng splitmix64
#
# Run it on a login node. OUTDIR must be on a file system that the compute nodes share;
# it receives shard-K.csv for each shard, the logs, slurm-sweep.jobs (what --status reads)
# and sweep.csv, the merged result. Its path may not hold '%' or '\' (Slurm reads the log
# path as a pattern). The sweep options are those of `vantorel-cli sweep` except --shard,
# --jobs, --output, --resume and --dry-run, which this script sets, and --trajectories,
# which every shard would share; an experiment file (--config FILE) may not set them
# either, and is read by its full path. The sweep is checked
# (`--dry-run`) before anything is queued, and so are SHARDS against the sweep's tasks and
# the cluster's MaxArraySize.
#
# Settings from the environment:
#   VANTOREL_CLI   the vantorel-cli executable (default: build/cli/vantorel-cli beside
#                  this script's directory); it must be reachable from the nodes
#   VANTOREL_CPUS  cores per shard (sbatch --cpus-per-task, default 4); each shard runs
#                  with --jobs set to the cores Slurm gave it
#   SBATCH_*       Slurm's own input variables for anything else, e.g.
#                  SBATCH_PARTITION=long SBATCH_TIMELIMIT=04:00:00 SBATCH_ACCOUNT=...
#
# Every shard runs with --resume, so a shard cut short (time limit, node failure, scancel)
# keeps its complete rows: submit the same command again once none of its shards is queued
# or running, and only the shards that still lack tasks are queued, each running only the
# tasks it lacks, then the merge. A merge job left waiting on a failed shard is cancelled
# then. `--status OUTDIR` tells how far the latest submission got.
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

job_id() {
  [[ $1 =~ ^[1-9][0-9]{0,15}$ ]]
}

# The number of tasks of shard K of N in a sweep of T tasks: K, K + N, K + 2N, ... up to T.
shard_tasks() {
  if (($1 > $3)); then echo 0; else echo $((($3 - $1) / $2 + 1)); fi
}

# Complete rows in a sweep's CSV: every line ended by a newline but the header.
rows_in() {
  local lines=0
  [ ! -f "$1" ] || lines=$(wc -l <"$1")
  echo $((lines > 0 ? lines - 1 : 0))
}

# Whether FILE is a merged sweep of TASKS tasks: that many rows, the last of them task TASKS.
merged_complete() {
  [ -f "$1" ] && [ "$(rows_in "$1")" -eq "$2" ] && [ -z "$(tail -c 1 -- "$1")" ] &&
    [ "$(tail -n 1 -- "$1" | cut -d, -f1)" = "$2" ]
}

# What Slurm says of a state: pending, running, finished or failed.
state_class() {
  case $1 in
    PENDING | REQUEUED | REQUEUE_FED | REQUEUE_HOLD | RESV_DEL_HOLD) echo pending ;;
    RUNNING | CONFIGURING | COMPLETING | SUSPENDED | STOPPED | SIGNALING | STAGE_OUT | RESIZING) echo running ;;
    COMPLETED) echo finished ;;
    *) echo failed ;;
  esac
}

# Reads OUTDIR/slurm-sweep.jobs, written at submission, into rec_shards, rec_tasks,
# rec_array (a job id or none), rec_run (the array's shards, e.g. 1-4,7, or none) and
# rec_merge.
read_record() {
  local file=$1 key value
  rec_shards="" rec_tasks="" rec_array="" rec_run="" rec_merge=""
  while read -r key value; do
    case $key in
      shards) rec_shards=$value ;;
      tasks) rec_tasks=$value ;;
      array) rec_array=$value ;;
      array-shards) rec_run=$value ;;
      merge) rec_merge=$value ;;
    esac
  done <"$file"
  if ! whole_number "$rec_shards" || ! whole_number "$rec_tasks" || ! job_id "$rec_merge" ||
    ! [[ $rec_array =~ ^(none|[1-9][0-9]{0,15})$ ]] || ! [[ $rec_run =~ ^(none|[0-9,-]+)$ ]]; then
    die "$file: not a record of this script"
  fi
}

# Asks Slurm about the jobs of a record: slurm_state[K] for the shards of the array it
# knows of, merge_state and merge_reason. squeue knows the jobs queued or running and
# those that ended lately; sacct, where the cluster keeps accounts, those that ended
# before. Fails when squeue cannot be asked.
declare -A slurm_state=()
merge_state="" merge_reason=""
ask_slurm() {
  local array=$1 merge=$2 ids=$2 id state reason out err
  [ "$array" = none ] || ids="$array,$merge"
  slurm_state=() merge_state="" merge_reason=""
  if out=$(sacct -n -P -X -j "$ids" -o JobID,State 2>/dev/null); then
    while IFS='|' read -r id state; do
      state=${state%% *}
      if [ "$id" = "$merge" ]; then
        merge_state=$state
      elif [[ $id =~ ^${array}_([0-9]+)$ ]]; then
        slurm_state[${BASH_REMATCH[1]}]=$state
      fi
    done <<<"$out"
  fi
  err=$(mktemp)
  if ! out=$(squeue -h -r -t all -j "$ids" -o '%i|%T|%r' 2>"$err"); then
    # A job that ended long ago is no longer known, and squeue says so for jobs it was
    # asked about by id.
    if grep -q 'Invalid job id' "$err"; then
      out=""
    else
      cat "$err" >&2
      rm -f -- "$err"
      return 1
    fi
  fi
  rm -f -- "$err"
  while IFS='|' read -r id state reason; do
    if [ "$id" = "$merge" ]; then
      merge_state=$state merge_reason=$reason
    elif [[ $id =~ ^${array}_([0-9]+)$ ]]; then
      slurm_state[${BASH_REMATCH[1]}]=$state
    fi
  done <<<"$out"
}

# A list of increasing shard numbers written as an array's index list: 1 2 3 5 -> 1-3,5.
compress_indices() {
  local list="" start="" prev="" k
  for k in "$@"; do
    if [ -n "$prev" ] && [ "$k" -eq $((prev + 1)) ]; then
      prev=$k
      continue
    fi
    [ -z "$start" ] || list+=$([ "$start" = "$prev" ] && echo "$start," || echo "$start-$prev,")
    start=$k prev=$k
  done
  [ -z "$start" ] || list+=$([ "$start" = "$prev" ] && echo "$start" || echo "$start-$prev")
  echo "$list"
}

status() {
  local outdir=$1 record shards tasks k total have all_done=0 class state
  record=$outdir/slurm-sweep.jobs
  [ -f "$record" ] || die "$record: not found; nothing was submitted to $outdir"
  read_record "$record"
  shards=$rec_shards tasks=$rec_tasks
  local asked=1
  if ! ask_slurm "$rec_array" "$rec_merge"; then
    asked=0
  fi
  local -A count=([finished]=0 [running]=0 [pending]=0 [failed]=0 [unknown]=0)
  local lines=()
  for ((k = 1; k <= shards; k++)); do
    total=$(shard_tasks "$k" "$shards" "$tasks")
    have=$(rows_in "$outdir/shard-$k.csv")
    all_done=$((all_done + have))
    state=${slurm_state[$k]:-}
    class=""
    [ -z "$state" ] || class=$(state_class "$state")
    case $class in
      pending | running) ;;
      *)
        if [ "$have" -ge "$total" ]; then
          class=finished
        elif [ -n "$state" ]; then
          class="failed (${state,,})"
        elif ((asked)); then
          # Neither queued nor running, and its end no longer known.
          class="failed (ended)"
        else
          class=unknown
        fi
        ;;
    esac
    count[${class%% *}]=$((count[${class%% *}] + 1))
    [ "$class" = finished ] || lines+=("  shard $k: $have of $total tasks, $class")
  done
  printf 'tasks: %s of %s done\n' "$all_done" "$tasks"
  printf 'shards: %s finished, %s running, %s pending, %s failed of %s' "${count[finished]}" \
    "${count[running]}" "${count[pending]}" "${count[failed]}" "$shards"
  ((count[unknown] == 0)) || printf ', %s unknown' "${count[unknown]}"
  if [ "$rec_array" = none ]; then printf ' (no array job: every shard was complete)\n'; else
    printf ' (array job %s: shards %s)\n' "$rec_array" "$rec_run"; fi
  [ ${#lines[@]} -eq 0 ] || printf '%s\n' "${lines[@]}"
  ((asked)) || printf 'slurm: squeue cannot be asked; shard states from their files only\n'
  if merged_complete "$outdir/sweep.csv" "$tasks"; then
    printf 'merged: complete, %s/sweep.csv\n' "$outdir"
  elif ((!asked)); then
    printf 'merged: not yet; the state of merge job %s is unknown\n' "$rec_merge"
  elif [ -n "$merge_state" ]; then
    case $(state_class "$merge_state") in
      pending)
        if [ "$merge_reason" = DependencyNeverSatisfied ] || ((count[failed] > 0)); then
          printf 'merged: not yet; merge job %s will not run as a shard failed: submit the same command again\n' "$rec_merge"
        else
          printf 'merged: not yet; merge job %s waits for the shards\n' "$rec_merge"
        fi
        ;;
      running) printf 'merged: not yet; merge job %s is running\n' "$rec_merge" ;;
      *) printf 'merged: no; merge job %s ended %s: see %s/slurm-merge-%s.log\n' "$rec_merge" \
        "${merge_state,,}" "$outdir" "$rec_merge" ;;
    esac
  else
    printf 'merged: no; merge job %s is not queued: see %s/slurm-merge-%s.log\n' "$rec_merge" "$outdir" "$rec_merge"
  fi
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
    whole_number "$jobs" || die "SLURM_CPUS_PER_TASK $jobs: not a number of cores"
    exec "$cli" sweep "$@" --shard "$shard/$shards" --jobs "$jobs" \
      --output "$outdir/shard-$shard.csv" --resume
    ;;
  --merge-job)
    # After the array: CLI OUTDIR SHARDS TASKS
    [ $# -eq 5 ] || die "--merge-job: missing arguments"
    cli=$2 outdir=$3 shards=$4 tasks=$5
    pieces=()
    for ((k = 1; k <= shards; k++)); do pieces+=("$outdir/shard-$k.csv"); done
    exec "$cli" merge --force -n "$tasks" "$outdir/sweep.csv" "${pieces[@]}"
    ;;
  --status)
    [ $# -eq 2 ] || die "usage: slurm-sweep.sh --status OUTDIR"
    [ -d "$2" ] || die "$2: no such directory"
    status "$(realpath -- "$2")"
    exit 0
    ;;
esac

[ $# -ge 2 ] || die "usage: slurm-sweep.sh SHARDS OUTDIR SWEEP-OPTION... | --status OUTDIR"
shards=$1 outdir=$2
shift 2
whole_number "$shards" || die "SHARDS $shards: must be a whole number, 1 or more"
cpus=${VANTOREL_CPUS:-4}
whole_number "$cpus" || die "VANTOREL_CPUS $cpus: must be a whole number, 1 or more"
# The options this script sets for each shard, and --trajectories, which every shard would
# share (one folder, one lock): refused on the command line and in an experiment file.
script_options='shard jobs output resume dry-run trajectories'
args=()
while [ $# -gt 0 ]; do
  option=$1
  shift
  case $option in
    --shard | --shard=* | --jobs | --jobs=* | --output | --output=* | --resume | --resume=* | \
      --dry-run | --dry-run=*)
      die "$option: set by this script; leave it out" ;;
    --trajectories | --trajectories=*)
      die "$option: every shard would write into the one folder; leave it out" ;;
    -h | --help) die "$option: see vantorel-cli sweep --help" ;;
    --config | --config=*)
      if [ "$option" = --config ]; then
        [ $# -gt 0 ] || die "--config: needs a file"
        file=$1
        shift
      else
        file=${option#--config=}
      fi
      [ -f "$file" ] || die "--config $file: not a regular file"
      # The keys at the top of the file (before any [table]), bare or quoted.
      while read -r line key; do
        case " $script_options " in
          *" $key "*) die "--config $file:$line: $key: set by this script (or shared by every shard); leave it out of the file" ;;
        esac
      done < <(awk '/^[[:space:]]*\[/ { exit }
        match($0, /^[[:space:]]*("[^"]*"|\047[^\047]*\047|[A-Za-z0-9_-]+)[[:space:]]*=/) {
          key = substr($0, RSTART, RLENGTH); sub(/=$/, "", key); gsub(/[[:space:]"\047]/, "", key); print NR, key
        }' "$file")
      # The jobs read the file from wherever they run: by its full path.
      args+=(--config "$(realpath -- "$file")")
      continue
      ;;
  esac
  args+=("$option")
done
set -- ${args[@]+"${args[@]}"}
outdir=$(realpath -m -- "$outdir")
case $outdir in
  *%* | *\\* | *$'\n'*)
    die "OUTDIR $outdir: holds '%', '\\' or a line break, which Slurm's log paths cannot take; choose another" ;;
esac

here=$(cd -- "$(dirname -- "${BASH_SOURCE[0]}")" && pwd)
cli=$(realpath -m -- "${VANTOREL_CLI:-$here/../build/cli/vantorel-cli}")
[ -x "$cli" ] || die "$cli: no vantorel-cli there (build it, or set VANTOREL_CLI)"
self=$here/$(basename -- "${BASH_SOURCE[0]}")

# Refuse a bad sweep now rather than on every node; the total number of tasks lets the
# merge check that none is missing.
errors=$(mktemp)
tmp=""
trap 'rm -f -- "$errors" ${tmp:+"$tmp"}' EXIT
tasks=$("$cli" sweep "$@" --dry-run 2>"$errors") || die "the sweep was refused: $(paste -sd' ' "$errors")"
cat -- "$errors" >&2
whole_number "$tasks" || die "the sweep's dry run printed no number of tasks: $tasks"
[ "$tasks" -ge "$shards" ] || die "SHARDS $shards: more shards than the sweep's $tasks tasks"

# Array indices run from 1 to SHARDS, and Slurm takes indices below its MaxArraySize.
config=$(scontrol show config) || die "cannot read the cluster's configuration (scontrol show config)"
max_array=$(awk '$1 == "MaxArraySize" { print $3 }' <<<"$config")
whole_number "$max_array" || die "scontrol show config: no MaxArraySize"
((shards < max_array)) ||
  die "SHARDS $shards: this cluster's MaxArraySize $max_array allows at most $((max_array - 1)) shards"

# A resubmission: the shards of the previous one must have ended, since two jobs must
# never write one shard; its merge job, if still waiting, is replaced.
record=$outdir/slurm-sweep.jobs
if [ -f "$record" ]; then
  read_record "$record"
  ask_slurm "$rec_array" "$rec_merge" ||
    die "cannot ask Slurm (squeue) whether the jobs of the previous submission in $outdir still run"
  busy=0
  for state in "${slurm_state[@]}"; do
    case $(state_class "$state") in pending | running) busy=$((busy + 1)) ;; esac
  done
  ((busy == 0)) || die "array job $rec_array of the previous submission still has $busy shards queued or running; wait for them (or scancel $rec_array) and submit again"
  if [ -n "$merge_state" ]; then
    case $(state_class "$merge_state") in
      running) die "merge job $rec_merge of the previous submission is running; wait for it and submit again" ;;
      pending)
        scancel "$rec_merge" || die "cannot cancel merge job $rec_merge of the previous submission"
        printf 'slurm-sweep: cancelled merge job %s of the previous submission\n' "$rec_merge" >&2
        ;;
    esac
  fi
fi

# The shards that still lack tasks; --resume --dry-run also refuses a shard's file that
# belongs to another sweep or another number of shards.
run=()
for ((k = 1; k <= shards; k++)); do
  piece=$outdir/shard-$k.csv
  if [ -e "$piece" ] || [ "$k" -eq 1 ]; then
    left=$("$cli" sweep "$@" --shard "$k/$shards" --jobs "$cpus" --output "$piece" --resume --dry-run 2>"$errors") ||
      die "shard $k refused ($(paste -sd' ' "$errors")); is $outdir left from another sweep or another number of shards?"
    whole_number "$left" || [ "$left" = 0 ] || die "shard $k: its dry run printed no number of tasks: $left"
  else
    left=$(shard_tasks "$k" "$shards" "$tasks")
  fi
  [ "$left" = 0 ] || run+=("$k")
done
if [ ${#run[@]} -eq 0 ] && merged_complete "$outdir/sweep.csv" "$tasks"; then
  printf 'slurm-sweep: %s is complete already (%s tasks); nothing queued\n' "$outdir/sweep.csv" "$tasks"
  exit 0
fi

mkdir -p -- "$outdir"
array=none indices=none dependency=()
if [ ${#run[@]} -gt 0 ]; then
  indices=$(compress_indices "${run[@]}")
  array=$(sbatch --parsable --job-name=vantorel-sweep --array="$indices" --cpus-per-task="$cpus" \
    --output="$outdir/slurm-%A_%a.log" \
    "$self" --shard-job "$cli" "$outdir" "$shards" "$@") || die "sbatch refused the array job"
  array=${array%%;*}
  job_id "$array" || die "sbatch printed no job id: $array"
  dependency=(--dependency="afterok:$array")
fi
if ! merged=$(sbatch --parsable --job-name=vantorel-merge "${dependency[@]}" \
  --output="$outdir/slurm-merge-%j.log" \
  "$self" --merge-job "$cli" "$outdir" "$shards" "$tasks"); then
  [ "$array" = none ] || scancel "$array" || true
  die "sbatch refused the merge job; array job $array cancelled"
fi
merged=${merged%%;*}
job_id "$merged" || die "sbatch printed no job id: $merged"

tmp=$(mktemp -- "$record.XXXXXX")
printf '# The latest submission of this sweep by slurm-sweep.sh, read by its --status.\nshards %s\ntasks %s\narray %s\narray-shards %s\nmerge %s\n' \
  "$shards" "$tasks" "$array" "$indices" "$merged" >"$tmp"
chmod "$(printf '%o' $((0666 & ~0$(umask))))" -- "$tmp"
mv -f -- "$tmp" "$record"
tmp=""

if [ "$array" = none ]; then
  printf 'slurm-sweep: %s tasks in %s shards, all run already: merge job %s; result in %s/sweep.csv\n' \
    "$tasks" "$shards" "$merged" "$outdir"
else
  printf 'slurm-sweep: %s tasks in %s shards: array job %s (shards %s), merge job %s; result in %s/sweep.csv\n' \
    "$tasks" "$shards" "$array" "$indices" "$merged" "$outdir"
fi

#!/usr/bin/env bash
# scripts/slurm-sweep.sh on a real Slurm: a one-node cluster of its own (munged, slurmctld
# and slurmd from Debian's packages, with their configuration, key, sockets, ports, state
# and logs in a temporary directory) runs a small sweep whose merged result must equal the
# unsharded sweep byte for byte, with --status while the shards wait and once they are
# done; then a second sweep loses a shard to scancel mid-run, and the same command
# submitted again must resume it and merge the same result as the unsharded sweep.
# Every daemon started here is stopped by its pid, and the directory removed, however the
# test ends.
#
#   slurm-cluster-test.sh VANTOREL_CLI SCRIPTS_DIR
#
# Exits 77 (skipped) where the daemons cannot be started: not root, Slurm or munge not
# installed (scripts/setup installs them only when asked), or a daemon that does not come
# up here. With VANTOREL_CLUSTER_TESTS=1 (CI's) missing packages fail the test instead.
set -euo pipefail
cli=$(realpath -- "$1")
scripts=$(realpath -- "$2")

skip() {
  printf 'SKIP: %s\n' "$1"
  exit 77
}

fail() {
  printf 'FAIL: %s\n' "$1" >&2
  exit 1
}

[ "$(id -u)" = 0 ] || skip "the one-node Slurm runs its daemons as root"
for tool in munged mungekey munge unmunge slurmctld slurmd sbatch squeue scancel scontrol sinfo; do
  command -v "$tool" >/dev/null && continue
  why="$tool: not installed; scripts/setup --cluster (or VANTOREL_CLUSTER_TESTS=1) installs slurm-wlm and munge"
  [ "${VANTOREL_CLUSTER_TESTS:-0}" = 1 ] && fail "$why"
  skip "$why"
done

work=$(mktemp -d)
# munged wants every directory above its socket open to all.
chmod 755 "$work"
mkdir "$work/munge" "$work/state" "$work/spool" "$work/log" "$work/run" "$work/bin"
conf=$work/slurm.conf
export SLURM_CONF=$conf
munged_pid="" ctld_pid="" slurmd_pid=""

# Stops the daemons started here, each by its pid, once the jobs on the cluster have ended.
stop_pid() {
  local pid=$1 i
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || return 0
  for ((i = 0; i < 100; i++)); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  local rc=$? i pid environ
  trap - EXIT
  set +e
  if [ -n "$ctld_pid" ] && kill -0 "$ctld_pid" 2>/dev/null; then
    scancel --user=root >/dev/null 2>&1
    for ((i = 0; i < 300; i++)); do
      [ -z "$(squeue -h -o %i 2>/dev/null)" ] && break
      sleep 0.1
    done
  fi
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ]; then
    for log in "$work"/log/*.log; do
      printf -- '--- last lines of %s\n' "${log##*/}" >&2
      tail -n 15 -- "$log" >&2
    done
  fi
  stop_pid "$slurmd_pid"
  stop_pid "$ctld_pid"
  stop_pid "$munged_pid"
  # Job steps that outlived the daemons: a slurmstepd, or a job's process, with this
  # cluster's configuration in its environment.
  for environ in /proc/[0-9]*/environ; do
    pid=${environ#/proc/} pid=${pid%/environ}
    grep -qszxF "SLURM_CONF=$conf" "$environ" || continue
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = slurmstepd ] || grep -qszx 'SLURM_JOB_ID=[0-9]*' "$environ"; then
      kill -KILL "$pid" 2>/dev/null
    fi
  done
  rm -rf -- "$work"
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# Two ports below the ephemeral range that nothing listens on.
listening=" $(tail -q -n +2 /proc/net/tcp /proc/net/tcp6 2>/dev/null | while read -r _ local _ state _; do
  [ "$state" != 0A ] || printf '%d ' "$((16#${local##*:}))"
done) "
ports=()
while [ ${#ports[@]} -lt 2 ]; do
  port=$((20000 + RANDOM % 12000))
  [[ $listening == *" $port "* || " ${ports[*]-} " == *" $port "* ]] || ports+=("$port")
done

host=$(uname -n)
host=${host%%.*}
cpus=$(nproc)
cat >"$conf" <<EOF
ClusterName=vantoreltest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=${ports[0]}
SlurmdPort=${ports[1]}
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/munge.socket
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/run/slurmctld.pid
SlurmdPidFile=$work/run/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
PlugStackConfig=$work/plugstack.conf
MailProg=/bin/true
ReturnToService=2
SlurmdParameters=config_overrides
MaxArraySize=5
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
: >"$work/plugstack.conf"

mungekey --create --keyfile="$work/munge/munge.key"
munged --foreground --socket="$work/munge/munge.socket" --key-file="$work/munge/munge.key" \
  --pid-file="$work/run/munged.pid" --seed-file="$work/munge/munged.seed" \
  >"$work/log/munged.log" 2>&1 &
munged_pid=$!
for ((i = 0; ; i++)); do
  munge -n -S "$work/munge/munge.socket" 2>/dev/null | unmunge -S "$work/munge/munge.socket" >/dev/null 2>&1 && break
  ((i < 100)) || skip "munged did not start: $(tail -n 3 "$work/log/munged.log")"
  sleep 0.2
done
slurmctld -D >"$work/log/slurmctld-stderr.log" 2>&1 &
ctld_pid=$!
slurmd -D -N "$host" >"$work/log/slurmd-stderr.log" 2>&1 &
slurmd_pid=$!
for ((i = 0; ; i++)); do
  [ "$(sinfo -h -n "$host" -o %T 2>/dev/null)" != idle ] || break
  ((i < 150)) || skip "slurmctld and slurmd did not start: $(tail -n 3 "$work/log/slurmctld.log" "$work/log/slurmd.log")"
  if ! kill -0 "$ctld_pid" 2>/dev/null || ! kill -0 "$slurmd_pid" 2>/dev/null; then
    skip "slurmctld or slurmd ended: $(tail -n 3 "$work/log/slurmctld-stderr.log" "$work/log/slurmd-stderr.log")"
  fi
  sleep 0.2
done

# The runner behind a wrapper that notes the cores each shard got and the options it ran with.
cat >"$work/bin/vantorel-cli" <<'WRAP'
#!/usr/bin/env bash
[ -z "${SLURM_ARRAY_TASK_ID:-}" ] ||
  printf '%s %s %s\n' "$SLURM_ARRAY_TASK_ID" "$SLURM_CPUS_PER_TASK" "$*" >>"$CLI_LOG"
exec "$REAL_CLI" "$@"
WRAP
chmod +x "$work/bin/vantorel-cli"
export VANTOREL_CLI=$work/bin/vantorel-cli REAL_CLI=$cli CLI_LOG=$work/cli.log
umask 022
cd "$work"

record() { sed -n "s/^$2 //p" "$1/slurm-sweep.jobs"; }
rows() { local n=0; [ ! -f "$1" ] || n=$(wc -l <"$1"); echo $((n > 0 ? n - 1 : 0)); }
state_of() { squeue -h -t all -j "$1" -o %T 2>/dev/null | head -n 1; }

# Waits (generously) until no job of the list is pending or running any more.
wait_ended() {
  local i
  for ((i = 0; i < 3000; i++)); do
    squeue -h -r -t all -j "$1" -o %T 2>/dev/null |
      grep -qE '^(PENDING|RUNNING|CONFIGURING|COMPLETING|SUSPENDED|REQUEUED)$' || return 0
    sleep 0.2
  done
  fail "jobs $1 still queued after 10 minutes: $(squeue -h -r -t all -j "$1" -o '%i %T %r')"
}

check_status() {
  local outdir=$1 phrase
  shift
  bash "$scripts/slurm-sweep.sh" --status "$outdir" >"$work/status" 2>&1 || fail "--status failed: $(cat "$work/status")"
  for phrase in "$@"; do
    grep -qxF -- "$phrase" "$work/status" || fail "--status lacks '$phrase': $(cat "$work/status")"
  done
}

# 1. Four shards of eight tasks, kept waiting until --status and the refusals have been seen.
# The partition is taken down rather than the jobs held: this Slurm does not hold jobs that
# root submits with SBATCH_HOLD, and they would start as soon as the scheduler looks.
shard_cpus=$((cpus < 2 ? cpus : 2))
# shellcheck disable=SC2054 # commas separate a sweep's values
grid=(--agents 100 --groups 10 --generations 300 --migration 0,0.2 --tax on,off --replicates 2)
"$cli" sweep "${grid[@]}" --jobs 1 --output "$work/ref1.csv"
out1=$work/sweep1
scontrol update PartitionName=test State=DOWN
VANTOREL_CPUS=$shard_cpus bash "$scripts/slurm-sweep.sh" 4 "$out1" "${grid[@]}" >"$work/submitted" ||
  fail "submission failed"
array=$(record "$out1" array) merge=$(record "$out1" merge)
check_status "$out1" "tasks: 0 of 8 done" "shards: 0 finished, 0 running, 4 pending, 0 failed of 4 (array job $array: shards 1-4)" \
  "  shard 1: 0 of 2 tasks, pending" "merged: not yet; merge job $merge waits for the shards"
queued=$(squeue -h -r -o %i | wc -l)
for again in "4|array job $array of the previous submission still has 4 shards queued or running" \
  "5|MaxArraySize 5 allows at most 4 shards"; do
  if bash "$scripts/slurm-sweep.sh" "${again%%|*}" "$out1" "${grid[@]}" >/dev/null 2>"$work/refused.err"; then
    fail "accepted while the first submission waits: ${again%%|*} shards"
  fi
  grep -qF -- "${again#*|}" "$work/refused.err" || fail "refused for another reason: $(cat "$work/refused.err")"
done
[ "$(squeue -h -r -o %i | wc -l)" = "$queued" ] || fail "a refused submission was queued: $(squeue -h -r -o '%i %j')"
scontrol update PartitionName=test State=UP
wait_ended "$array,$merge"
[ "$(state_of "$merge")" = COMPLETED ] || fail "merge job $merge: $(state_of "$merge"); $(cat "$out1"/slurm-merge-*.log)"
cmp "$work/ref1.csv" "$out1/sweep.csv" || fail "the merged sweep differs from the unsharded one"
[ "$(stat -c %a "$out1/sweep.csv")" = 644 ] || fail "sweep.csv: mode $(stat -c %a "$out1/sweep.csv") under umask 022"
check_status "$out1" "tasks: 8 of 8 done" "shards: 4 finished, 0 running, 0 pending, 0 failed of 4 (array job $array: shards 1-4)" \
  "merged: complete, $out1/sweep.csv"
if [ "$(cut -d' ' -f1 "$work/cli.log" | sort -u | wc -l)" != 4 ] || [ "$(wc -l <"$work/cli.log")" != 4 ] ||
  grep -vqE "^([1-4]) $shard_cpus sweep .* --shard \\1/4 --jobs $shard_cpus --output $out1/shard-\\1.csv --resume\$" "$work/cli.log"; then
  fail "not every shard run once with --jobs set to its $shard_cpus cores: $(cat "$work/cli.log")"
fi

# 2. Five tasks in four shards, one core each: shard 1 has tasks 1 and 5, the last one far
# longer than the others, so that it can be cancelled once its first row is written.
# shellcheck disable=SC2054
grid=(--agents 400 --groups 20 --generations 300,400,500,600,400000 --replicates 1)
"$cli" sweep "${grid[@]}" --jobs 1 --output "$work/ref2.csv"
out2=$work/sweep2
: >"$work/cli.log"
VANTOREL_CPUS=1 bash "$scripts/slurm-sweep.sh" 4 "$out2" "${grid[@]}" >"$work/submitted" || fail "submission failed"
array=$(record "$out2" array) merge=$(record "$out2" merge)
for ((i = 0; ; i++)); do
  [ "$(rows "$out2/shard-1.csv")" -lt 1 ] || break
  ((i < 3000)) || fail "shard 1 wrote no row in 10 minutes: $(squeue -h -r -t all -o '%i %T %r')"
  sleep 0.1
done
check_status "$out2" "  shard 1: 1 of 2 tasks, running" "merged: not yet; merge job $merge waits for the shards"
scancel "${array}_1"
wait_ended "$array"
[ "$(rows "$out2/shard-1.csv")" = 1 ] || fail "shard 1 ended before it was cancelled; its last task should take longer"
check_status "$out2" "  shard 1: 1 of 2 tasks, failed (cancelled)" \
  "shards: 3 finished, 0 running, 0 pending, 1 failed of 4 (array job $array: shards 1-4)" \
  "merged: not yet; merge job $merge will not run as a shard failed: submit the same command again"
VANTOREL_CPUS=1 bash "$scripts/slurm-sweep.sh" 4 "$out2" "${grid[@]}" >"$work/submitted" 2>"$work/resubmitted.err" ||
  fail "resubmission failed: $(cat "$work/resubmitted.err")"
grep -qF "cancelled merge job $merge of the previous submission" "$work/resubmitted.err" ||
  fail "the waiting merge job was not cancelled: $(cat "$work/resubmitted.err")"
array2=$(record "$out2" array) merge2=$(record "$out2" merge)
[ "$(record "$out2" array-shards)" = 1 ] || fail "not only shard 1 queued again: $(cat "$out2/slurm-sweep.jobs")"
wait_ended "$array2,$merge2"
[ "$(state_of "$merge2")" = COMPLETED ] || fail "merge job $merge2: $(state_of "$merge2"); $(cat "$out2/slurm-merge-$merge2.log")"
cmp "$work/ref2.csv" "$out2/sweep.csv" || fail "the resumed sweep differs from the unsharded one"
check_status "$out2" "tasks: 5 of 5 done" "merged: complete, $out2/sweep.csv"
[ "$(grep -c '^1 ' "$work/cli.log")" = 2 ] || fail "shard 1 did not run twice: $(cat "$work/cli.log")"
echo "slurm-sweep.sh on a one-node Slurm: ok"

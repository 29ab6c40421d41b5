#!/usr/bin/env bash
# An idle program sleeps: over ten seconds without input its main thread
# wakes at most a couple of times and uses no measurable processor time.
# Prints the figures it measured.
#
# usage: idle_cpu.sh VANTOREL VANTOREL_TOOL
source "$(dirname "$0")/lib.sh"
vantorel=$1
tool=$2

"$tool" new "$work/idle.vtl"
start_display
start_program "$vantorel" "$work/idle.vtl"
# Let the start-up settle: first paints, a delayed tidy of the items.
sleep 3

# utime + stime of the process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
# Every time the main thread went to sleep and was woken again.
wakeups() {
  awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { n += $2 } END { print n }' "/proc/$app_pid/task/$app_pid/status"
}

ticks_before=$(cpu_ticks)
wakeups_before=$(wakeups)
sleep 10
ticks=$(($(cpu_ticks) - ticks_before))
woken=$(($(wakeups) - wakeups_before))
hz=$(getconf CLK_TCK)
echo "idle for 10 s: $((ticks * 1000 / hz)) ms of processor time, main thread woken $woken times"
[ "$woken" -le 2 ] || fail "the idle program woke $woken times in 10 s"
[ "$((ticks * 1000 / hz))" -le 10 ] || fail "the idle program used $((ticks * 1000 / hz)) ms in 10 s"
quit_program
echo "PASS: the idle program slept"

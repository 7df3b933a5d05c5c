#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer + AddressSanitizer + UBSan, preset
# "fuzz") and runs each one for the given number of seconds (default 600),
# two at a time: scripts/fuzz.sh [seconds] [target ...]
#
# Each target starts from its seed corpus fuzz/corpus/<target>/ and keeps
# what it finds in build/fuzz/corpus/<target>/; a crash, leak, sanitizer
# report, timeout or failed property check is saved as
# build/fuzz/artifacts/<target>-crash-... (add it to fuzz/corpus/<target>/
# once fixed). Logs: build/fuzz/logs/<target>.log. At the end a table of
# executions and coverage per target; the exit code is 1 when any target
# found something.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(ini catalogue links gzip urltext resolutions setupname pictype remotepages
             plugintext plugincall serverquery)
fi
parallel=${FUZZ_JOBS:-2}

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=1
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# No fuzz target may reach a session bus.
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
mkdir -p build/fuzz/logs build/fuzz/artifacts

run() { # target
    local t=$1
    mkdir -p "build/fuzz/corpus/$t"
    build/fuzz/bin/fuzz_"$t" -max_total_time="$seconds" -timeout=10 -max_len=32768 \
        -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="build/fuzz/artifacts/$t-" \
        "build/fuzz/corpus/$t" "fuzz/corpus/$t" >"build/fuzz/logs/$t.log" 2>&1
}

status=0
pids=()
names=()
for t in "${targets[@]}"; do
    run "$t" &
    pids+=($!)
    names+=("$t")
    if [ ${#pids[@]} -ge "$parallel" ]; then
        wait "${pids[0]}" || { echo "fuzz_${names[0]}: found a fault (see its log)"; status=1; }
        pids=("${pids[@]:1}")
        names=("${names[@]:1}")
    fi
done
for i in "${!pids[@]}"; do
    wait "${pids[$i]}" || { echo "fuzz_${names[$i]}: found a fault (see its log)"; status=1; }
done

printf '%-12s %8s %12s %8s %8s\n' target seconds executions cov ft
for t in "${targets[@]}"; do
    log=build/fuzz/logs/$t.log
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
    cov=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1)
    printf '%-12s %8s %12s %8s %8s\n' "$t" "${secs:--}" "${execs:--}" \
        "$(echo "$cov" | awk '{print $2}')" "$(echo "$cov" | awk '{print $4}')"
done
exit $status

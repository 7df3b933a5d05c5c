#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: an optimized build
# with debug information (as users build it), every test again under
# AddressSanitizer + UndefinedBehaviorSanitizer, and the threading tests under
# ThreadSanitizer. The sanitizer trees are built while tests run. Every run
# happens on a private D-Bus session bus.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
# Most tests wait on timers, other processes, sockets and the web engine more
# than they compute: twice as many at once as there are cores keeps the cores
# busy. The end-to-end tests, which bound the GUI thread's gaps, run alone
# (RUN_SERIAL); the tests of the suite's messages each on a bus of their own (BUS).
test_jobs=$((jobs * 2))
# The build trees share compiled objects through ccache (paths taken
# relative to the checkout, so clones in other folders share them too).
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=1
# The test programs use precompiled headers: ccache caches their units only
# with these (the macros and times inside a compiled header are its own).
export CCACHE_SLOPPINESS=pch_defines,time_macros
export QT_QPA_PLATFORM=offscreen
# The programs speak the language of the locale: the tests read their texts as
# written (Chinese), whatever the machine's locale.
export LC_ALL=C.UTF-8 LANGUAGE=
# The web engine's renderer refuses to run as root inside its sandbox, and CI
# machines have no GPU: for the tests only (a user's session keeps both).
export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"
# intercept_tls_get_addr=0: the AddressSanitizer runtime of GCC 12 takes a
# dynamic TLS block of a library loaded at run time (libjpeg's, loaded with
# Qt's JPEG plug-in) for one with a glibc 2.19 header whenever the block
# happens to start 16 bytes into a page, reads two words before it as the
# block's address and size, and the leak check at exit then dies scanning
# that range (fixed in later runtimes). The ASan build now uses clang 14,
# whose runtime comes from the same upstream code of that time, so the option
# stays. Without the interception the leak check does not scan such blocks;
# our own code has no dynamic TLS.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$PWD/tests/support/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tests/support/tsan.supp

# How long each stage took, printed at the end (also when a stage fails);
# then how long each build beside the tests took in all.
timings=()
build_times=()
stage_start=0
stage() { # name of the stage that starts now
    timings+=("$(printf '%5ds  %s' $((SECONDS - stage_start)) "${current_stage:-install}")")
    current_stage=$1
    stage_start=$SECONDS
    echo "== $1"
}
report_timings() {
    timings+=("$(printf '%5ds  %s' $((SECONDS - stage_start)) "${current_stage:-install}")")
    echo "== stage times (total ${SECONDS}s)"
    printf '%s\n' "${timings[@]}" ${build_times[@]+"${build_times[@]}"}
}

run_ctest() { # build dir, extra ctest args...
    local dir=$1; shift
    dbus-run-session -- ctest --test-dir "$dir" --output-on-failure -j "$test_jobs" "$@"
}

# The sanitizer trees are built while tests run: the optimized build's tests
# and the end-to-end tests (which run alone) leave the processors idle much
# of the time. The builds run at the lowest priority (nice 19), so a test that
# wants a processor has it at once (the end-to-end tests bound the GUI
# thread's gaps). The AddressSanitizer tree comes first, as its tests take
# longest; the ThreadSanitizer tree is built while they run. Each build writes
# its output to build/<preset>-build.log and, when it ends, "ok|failed
# <seconds>" to build/<preset>.built.
sanitizer_builds() {
    local preset start
    for preset in asan tsan; do
        start=$SECONDS
        if nice -n 19 cmake --build --preset "$preset" -j "$jobs" >"build/$preset-build.log" 2>&1; then
            echo "ok $((SECONDS - start))" >"build/$preset.built"
        else
            echo "failed $((SECONDS - start))" >"build/$preset.built"
            return 1
        fi
    done
}
builds_pid=
stop_builds() {
    if [ -n "$builds_pid" ] && kill -0 "$builds_pid" 2>/dev/null; then
        kill -- "-$builds_pid" 2>/dev/null || true
    fi
}
trap 'stop_builds; report_timings' EXIT
# Waits for a build started by sanitizer_builds and shows its output.
wait_build() { # preset
    local flag=build/$1.built result took
    while [ ! -f "$flag" ]; do
        if ! kill -0 "$builds_pid" 2>/dev/null; then
            [ -f "$flag" ] && break
            echo "the $1 build ended without a result" >&2
            return 1
        fi
        sleep 1
    done
    read -r result took <"$flag"
    cat "build/$1-build.log"
    build_times+=("$(printf '%5ds  %s' "$took" "$1 build in all, beside the tests")")
    [ "$result" = ok ]
}

stage "optimized build"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
cmake --preset asan >/dev/null
cmake --preset tsan >/dev/null
rm -f build/asan.built build/tsan.built
# A process group of its own, so that stop_builds ends the compilers too.
set -m
sanitizer_builds &
builds_pid=$!
set +m

stage "optimized tests"
run_ctest build/dev

stage "AddressSanitizer + UBSan build (what is left of it)"
wait_build asan
stage "AddressSanitizer + UBSan tests"
# The translation checks read source and translation files only: nothing in
# them for the sanitizers to watch.
run_ctest build/asan -LE '^translations$'

stage "ThreadSanitizer build (what is left of it)"
wait_build tsan
stage "ThreadSanitizer threading tests"
run_ctest build/tsan

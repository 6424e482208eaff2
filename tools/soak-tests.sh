#!/usr/bin/env bash
# Looks for tests that fail only now and then. Builds as the test command does, runs the whole
# suite several rounds while every core is kept busy (a slow machine), then each test program
# alone, one after the other, a number of times (a fast one), and prints every test that failed
# at least once with its first failure. Not part of CI: the defaults take about half an hour on
# 15 cores.
#
#   tools/soak-tests.sh [--rounds N] [--repeats N] [--label REGEX] [--tests REGEX]
#                       [--busy N] [--jobs N] [--no-build]
#
#   --rounds N     whole-suite rounds under load (default 3; 0 skips them)
#   --repeats N    runs of each test program alone (default 5; 0 skips them); a program's runs
#                  stop at its first failure
#   --label REGEX  only the tests with a matching CTest label (as ctest -L)
#   --tests REGEX  only the tests with a matching name (as ctest -R)
#   --busy N       busy processes during the rounds (default: one per core)
#   --jobs N       tests at once during the rounds (default: one per core)
#   --no-build     use the build as it is
#
# The exit code is 1 when a test failed, 2 on a wrong option. Every run's output is kept in
# $NORVA_BUILD_DIR/soak-logs (default build/soak-logs).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="${NORVA_BUILD_DIR:-$here/build}"

rounds=3
repeats=5
label=""
tests=""
busy=$(nproc)
jobs=$(nproc)
do_build=1

usage() {
    sed -n '/^#   tools\/soak-tests.sh/,/^#   --no-build/p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}
count_option() {
    [[ "$2" =~ ^[0-9]+$ ]] || { echo "soak-tests: $1 takes a number, not '$2'" >&2; usage; }
}
while [ $# -gt 0 ]; do
    case "$1" in
        --rounds) count_option "$1" "${2-}"; rounds=$2; shift 2 ;;
        --repeats) count_option "$1" "${2-}"; repeats=$2; shift 2 ;;
        --busy) count_option "$1" "${2-}"; busy=$2; shift 2 ;;
        --jobs) count_option "$1" "${2-}"; [ "$2" -gt 0 ] || usage; jobs=$2; shift 2 ;;
        --label) [ -n "${2-}" ] || usage; label=$2; shift 2 ;;
        --tests) [ -n "${2-}" ] || usage; tests=$2; shift 2 ;;
        --no-build) do_build=0; shift ;;
        -h|--help) usage ;;
        *) echo "soak-tests: unknown option '$1'" >&2; usage ;;
    esac
done

busy_pids=()
stop_busy() {
    if [ ${#busy_pids[@]} -gt 0 ]; then
        kill "${busy_pids[@]}" 2>/dev/null || true
        wait "${busy_pids[@]}" 2>/dev/null || true
    fi
    busy_pids=()
}
start_busy() {
    local i script=$$
    for ((i = 0; i < busy; i++)); do
        # Each also stops by itself once the script is gone, should it be killed outright
        # (no trap runs then).
        (while kill -0 "$script" 2>/dev/null; do
            for ((n = 0; n < 200000; n++)); do :; done
        done) &
        busy_pids+=($!)
    done
}
# The ctest run under way, in a process group of its own (its tests and X server with it).
run_pid=""
stop_all() {
    if [ -n "$run_pid" ]; then
        kill -TERM -- "-$run_pid" 2>/dev/null || true
        wait "$run_pid" 2>/dev/null || true
        run_pid=""
    fi
    stop_busy
}
# Neither the busy processes nor a run outlive the script, however it ends.
trap stop_all EXIT
trap 'stop_all; exit 130' INT
trap 'stop_all; exit 143' TERM

if [ "$do_build" = 1 ]; then
    NORVA_BUILD_DIR="$build" bash "$here/tools/build-tests.sh"
fi

logs="$build/soak-logs"
rm -rf "$logs"
mkdir -p "$logs"
selection=()
[ -n "$label" ] && selection+=(-L "$label")
[ -n "$tests" ] && selection+=(-R "$tests")

run_ctest() { # log file, then ctest's own arguments
    local log=$1
    shift
    # In the background, so that a signal reaches the traps while it runs.
    (cd "$build" && exec setsid xvfb-run -a -s "-screen 0 1920x1080x24" \
        ctest --output-on-failure --timeout 600 "${selection[@]}" "$@") >"$log" 2>&1 &
    run_pid=$!
    wait "$run_pid" || true
    run_pid=""
}

started=$SECONDS
for ((round = 1; round <= rounds; round++)); do
    echo "soak-tests: round $round of $rounds, the whole selection ($jobs at once) with $busy busy processes"
    start_busy
    run_ctest "$logs/loaded-$round.log" --parallel "$jobs"
    stop_busy
done
if [ "$repeats" -gt 0 ]; then
    echo "soak-tests: each test program alone, up to $repeats times"
    run_ctest "$logs/alone.log" --parallel 1 --repeat "until-fail:$repeats"
fi

# Each result line of ctest names a test and how it went; a failed one's output follows it up
# to the next line ctest writes of its own. Of that output the summary shows Qt Test's failure
# lines with their details and the failed functions' warnings, or, for a crash or a time-out,
# its last lines.
summary=$(awk '
    function flush() {
        if (current != "" && !(current in first)) {
            first[current] = head[current] essentials(current)
        }
        current = ""
        n = 0
    }
    function essentials(name,    i, out, keep, failed, parts) {
        out = ""
        keep = 0
        failed = ""
        for (i = 1; i <= n; i++)
            if (out_line[i] ~ /^FAIL! /) {
                split(out_line[i], parts, " ")
                failed = failed " " parts[3]
            }
        for (i = 1; i <= n; i++) {
            if (out_line[i] ~ /^(FAIL!|QFATAL|XPASS) /) keep = 1
            else if (out_line[i] ~ /^(QWARN|QDEBUG|QINFO) / && out_line[i] !~ /propagateSizeHints/) {
                split(out_line[i], parts, " ")
                keep = index(failed " ", " " parts[3] " ") > 0
            } else if (out_line[i] !~ /^   /) keep = 0
            if (keep) out = out "    " out_line[i] "\n"
        }
        if (out != "") return out
        for (i = (n > 15 ? n - 14 : 1); i <= n; i++) out = out "    " out_line[i] "\n"
        return out
    }
    /^ *Start +[0-9]+: / || /^[0-9]+% tests passed/ || /^The following tests/ ||
    /^Total Test time/ { flush(); next }
    match($0, /Test +#[0-9]+: [^ ]+ /) {
        flush()
        name = substr($0, RSTART, RLENGTH)
        sub(/^Test +#[0-9]+: /, "", name)
        sub(/ $/, "", name)
        runs[name]++
        if ($0 !~ / Passed +[0-9.]+ sec/) {
            failures[name]++
            current = name
            head[name] = "    " $0 "\n    (" FILENAME ")\n"
        }
        next
    }
    current != "" { out_line[++n] = $0 }
    END {
        flush()
        for (name in failures)
            printf "%s failed %d of %d runs; its first failure:\n%s\n", name, failures[name],
                   runs[name], first[name]
    }
' "$logs"/*.log)

minutes=$(((SECONDS - started) / 60))
if [ -z "$summary" ]; then
    echo "soak-tests: no test failed (${minutes} min; logs in $logs)"
    exit 0
fi
echo
echo "soak-tests: tests that failed at least once (${minutes} min; logs in $logs):"
echo
echo "$summary"
exit 1

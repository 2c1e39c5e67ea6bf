#!/usr/bin/env bash
# Start-up costs, both sides measured in one run (medians of RUNS starts):
#   - sumtrail-parse on a text receipt against `python3 -c pass` (target: at
#     most 2 times);
#   - the time until sumtrail's window is on an X display against an empty Qt
#     main window (target: at most 1.5 times), under Xvfb.
# Usage: benchmarks/startup.sh [BUILD_DIRECTORY] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${2:-20}"
tool="$build/src/sumtrail-parse"
window="$build/src/sumtrail"
empty="$build/benchmarks/bench_empty_window"
for program in "$tool" "$window" "$empty"; do
    [ -x "$program" ] || { echo "startup.sh: build $program first" >&2; exit 2; }
done
for command in Xvfb xdotool; do
    command -v "$command" >/dev/null || { echo "startup.sh: $command is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done

now() { date +%s%N; }

median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

# Milliseconds each start of "$@" takes, one per line.
time_command() {
    for _ in $(seq "$runs"); do
        local start end
        start=$(now)
        "$@" >/dev/null 2>&1
        end=$(now)
        echo $(((end - start) / 1000))
    done | awk '{printf "%.2f\n", $1 / 1000}'
}

# Milliseconds from the start of "${@:2}" until a visible window titled $1 is
# there, one per line.
time_window() {
    local title="$1"
    shift
    for _ in $(seq "$runs"); do
        local start end pid
        start=$(now)
        "$@" >/dev/null 2>&1 &
        pid=$!
        until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
            if [ $(($(now) - start)) -gt 30000000000 ]; then
                echo "startup.sh: no window \"$title\" after 30 s" >&2
                kill "$pid"
                exit 1
            fi
        done
        end=$(now)
        kill "$pid"
        wait "$pid" 2>/dev/null || true
        echo $(((end - start) / 1000))
    done | awk '{printf "%.2f\n", $1 / 1000}'
}

home="$(mktemp -d)"
trap 'rm -rf "$home"; [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true' EXIT
mkdir -p "$home/.local/share/sumtrail/modules/stores"
cp modules/stores/*.json "$home/.local/share/sumtrail/modules/stores/"

python=/usr/bin/python3
parse_ms=$(HOME="$home" time_command "$tool" modules/stores/common-layout.json tests/data/receipts/dixy.txt | median)
python_ms=$(time_command "$python" -c pass | median)
echo "sumtrail-parse on a text receipt: ${parse_ms} ms; python3 -c pass: ${python_ms} ms"
awk -v a="$parse_ms" -v b="$python_ms" 'BEGIN {r = a / b; printf "ratio %.2f (target at most 2): %s\n", r, r <= 2 ? "met" : "MISSED"}'

display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x900x24 >/dev/null 2>&1 &
xvfb=$!
export DISPLAY="$display"
until xdotool getdisplaygeometry >/dev/null 2>&1; do sleep 0.05; done
window_ms=$(HOME="$home" time_window MainWindow "$window" | median)
empty_ms=$(time_window EmptyMainWindow "$empty" | median)
echo "sumtrail's window shown after ${window_ms} ms; an empty Qt main window after ${empty_ms} ms"
awk -v a="$window_ms" -v b="$empty_ms" 'BEGIN {r = a / b; printf "ratio %.2f (target at most 1.5): %s\n", r, r <= 1.5 ? "met" : "MISSED"}'

#!/usr/bin/env bash
# pairs.sh -- one BENCH figure of the floor and of the game, run in turn
# (floor, game, floor, game ...) under one private Xvfb, and the ratio of
# their medians.
#
#   bench/pairs.sh [--runs N] [--pin X,A] FLOOR GAME KEY [VAR=VALUE ...]
#
# KEY is the field of a BENCH line to compare (median_repaint_us,
# median_box_ms, ttff_ms, ...). The variables are given to both programs;
# GAME_VAR=VALUE only to the game (e.g. GAME_BENCH_PANEL=PnlBlueWorld),
# FLOOR_VAR=VALUE only to the floor.
# --pin puts Xvfb on CPU X and both programs on CPU A.
set -euo pipefail

RUNS=10
PIN=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --runs) RUNS="$2"; shift 2 ;;
    --pin) PIN="$2"; shift 2 ;;
    *) break ;;
  esac
done
[[ $# -ge 3 ]] || { sed -n '2,13p' "$0"; exit 2; }
FLOOR="$1" GAME="$2" KEY="$3"
shift 3
BOTH=() ONLY_GAME=() ONLY_FLOOR=()
for assignment in "$@"; do
  case "$assignment" in
    GAME_*) ONLY_GAME+=("${assignment#GAME_}") ;;
    FLOOR_*) ONLY_FLOOR+=("${assignment#FLOOR_}") ;;
    *) BOTH+=("$assignment") ;;
  esac
done

XPIN="" APIN=""
if [[ -n "$PIN" ]]; then
  XPIN="taskset -c ${PIN%,*}"
  APIN="taskset -c ${PIN#*,}"
fi

# The first display from :140 up that nobody holds.
display=140
while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
$XPIN Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done

runtime=$(mktemp -d)
chmod 700 "$runtime"
run() {  # run PROGRAM [VAR=VALUE ...]: prints the KEY's value
  local program="$1"
  shift
  env DISPLAY=":$display" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$runtime" LC_ALL=C.UTF-8 "${BOTH[@]}" "$@" \
    timeout 120 $APIN $program 2>/dev/null |
    awk -v key="$KEY" '/^BENCH/ { for (i = 1; i <= NF; ++i) if (index($i, key "=") == 1) v = substr($i, length(key) + 2) } END { print v }'
}
median() { sort -g | awk '{ a[NR] = $1 } END { print (NR % 2 ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2) }'; }

floor_values=() game_values=()
for _ in $(seq "$RUNS"); do
  floor_values+=("$(run "$FLOOR" "${ONLY_FLOOR[@]}")")
  game_values+=("$(run "$GAME" "${ONLY_GAME[@]}")")
done
f=$(printf '%s\n' "${floor_values[@]}" | median)
g=$(printf '%s\n' "${game_values[@]}" | median)
echo "floor $KEY: ${floor_values[*]}"
echo "game  $KEY: ${game_values[*]}"
awk -v f="$f" -v g="$g" -v key="$KEY" 'BEGIN { printf "median %s: floor %s, game %s, game/floor %.2f\n", key, f, g, (f > 0 ? g / f : 0) }'
rm -rf "$runtime"

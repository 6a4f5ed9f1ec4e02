#!/bin/sh
# Seeds the fuzz corpora from the level description and the vesk-sim scripts.
# usage: fuzz/seed.sh CORPUS_DIR
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=$1
mkdir -p "$out/level_file" "$out/description" "$out/compiled_records" "$out/sim_script" "$out/replay_script"
# level_file: the first byte picks the file, in the order of fuzz/FuzzDescription.h.
index=0
for file in Form1 PnlBeginner PnlBrickWorld PnlLev3 PnlBlueWorld PnlVeskWorld PnlLev5 PnlStart; do
  { printf "\\$(printf '%03o' "$index")"; cat "$root/levels/$file.yaml"; } > "$out/level_file/$file"
  index=$((index + 1))
done
# description: every file, each after its "=== NAME" line.
for file in "$root"/levels/*.yaml; do
  printf '=== %s\n' "$(basename "$file")"
  cat "$file"
done > "$out/description/levels"
# compiled_records: no patch, the game's own bytes.
: > "$out/compiled_records/unchanged"
cp "$root"/tests/scripts/*.vsim "$out/sim_script/"
cp "$root"/tests/scripts/*.vsim "$out/replay_script/"
# The readers' hard cases: a NUL byte, a byte-order mark, a long word, a
# long line, a line without its end, a carriage return.
for target in sim_script replay_script; do
  printf 'key Left\000\nwait 91\n' > "$out/$target/nul"
  printf '\357\273\277# vesk-sim --seed 1\necho hello\n' > "$out/$target/bom"
  { printf 'click '; head -c 3000 /dev/zero | tr '\0' 'W'; printf '\n'; } > "$out/$target/long_word"
  { printf 'echo '; head -c 4000 /dev/zero | tr '\0' ' '; printf 'x\nwait 1\n'; } > "$out/$target/long_line"
  printf 'wait 91\r\ntap Left\r\nwait 9' > "$out/$target/no_end"
done

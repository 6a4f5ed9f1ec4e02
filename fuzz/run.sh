#!/bin/sh
# Runs each fuzz target for SECONDS, one after another, over its corpus
# (seeded from levels/ and tests/scripts/, kept in BUILD/corpus between runs),
# and says how many inputs each ran. Fails at the first target that finds a
# fault; libFuzzer writes the input that shows it to BUILD/artifacts/.
# usage: fuzz/run.sh BUILD SECONDS TARGET...
set -eu
build=$1
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
"$here/seed.sh" "$build/corpus"
mkdir -p "$build/artifacts" "$build/logs"
for target in "$@"; do
  mkdir -p "$build/corpus/found_$target"
  options=""
  # Short inputs: the readers are what is fuzzed; the level_file target
  # keeps the whole real description, and long play is the soak's.
  [ "$target" = level_file ] || options="-max_len=4096"
  log="$build/logs/$target.log"
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 $options \
      -artifact_prefix="$build/artifacts/${target}_" "$build/corpus/found_$target" "$build/corpus/$target" \
      >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "fuzz: $target found a fault (log: $log)"
    exit 1
  fi
  echo "fuzz: $target ran $(sed -n 's/^stat::number_of_executed_units: *//p' "$log") inputs in ${seconds} s, no fault"
done

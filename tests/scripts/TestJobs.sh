#!/usr/bin/env bash
# scripts/test run in a copy of the tree whose install step, cmake and ctest only write down
# how they were called: the job count reaches both the build and the tests, and a count that is
# not a number stops the script before anything runs.
set -euo pipefail
source="$1"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/scripts" "$work/bin"
cp "$source/scripts/test" "$work/tree/scripts/test"
printf '#!/bin/sh\n' >"$work/tree/scripts/install-deps"
for tool in cmake ctest; do
  printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$tool" "$work" >"$work/bin/$tool"
done
chmod +x "$work/tree/scripts/"* "$work/bin/"*

failures=0
# expect <TV_JOBS or "-"> <exit status> <calls expected, one a line>
expect() {
  local jobs="$1" status="$2" want="$3" got rc=0
  : >"$work/calls"
  if [[ "$jobs" == - ]]; then
    env -u TV_JOBS PATH="$work/bin:$PATH" TV_PRESET=p "$work/tree/scripts/test" >/dev/null 2>&1 || rc=$?
  else
    env TV_JOBS="$jobs" PATH="$work/bin:$PATH" TV_PRESET=p "$work/tree/scripts/test" >/dev/null 2>&1 || rc=$?
  fi
  got="$(cat "$work/calls")"
  if [[ "$rc" != "$status" || "$got" != "$want" ]]; then
    echo "TV_JOBS=$jobs: exit $rc (expected $status), calls:"
    echo "$got"
    echo "expected:"
    echo "$want"
    failures=$((failures + 1))
  fi
}

cores="$(nproc)"
expect 2 0 "cmake --preset p
cmake --build --preset p -j 2
ctest --preset p -j 2"
expect - 0 "cmake --preset p
cmake --build --preset p -j $cores
ctest --preset p -j $cores"
for bad in 0 abc -3 "2 4"; do
  expect "$bad" 2 ""
done
exit "$failures"

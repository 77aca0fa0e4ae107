#!/usr/bin/env bash
# No ctest name of the build carries the bytes of a test's parameter
# ("24-byte object <...>", "GetParam() = ..."): such a name changes with
# every build and cannot be rerun with ctest -R. Tables name their cases.
set -u
ctest=$1
build=$2
if ! names=$("$ctest" --test-dir "$build" -N); then
  echo "ctest -N failed in $build"
  exit 1
fi
if ! grep -q '^Total Tests: [1-9]' <<<"$names"; then
  echo "no tests listed in $build"
  exit 1
fi
if grep -E 'byte object|GetParam\(\)' <<<"$names"; then
  echo "these test names carry parameter bytes"
  exit 1
fi
exit 0

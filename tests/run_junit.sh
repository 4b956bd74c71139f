#!/usr/bin/env bash
# Runs one JUnit 5 test class with -Xcheck:jni; a JNI warning fails the run.
#   run_junit.sh JAVA CONSOLE_JAR CLASSES CLASS [-Dprop=value...]
set -uo pipefail
java=$1 jar=$2 classes=$3 class=$4
shift 4
log=$(mktemp)
trap 'rm -f "$log"' EXIT
"$java" -Xcheck:jni "$@" -jar "$jar" --disable-banner --details=tree --fail-if-no-tests \
  --class-path "$classes" --select-class "$class" 2>&1 | tee "$log"
rc=${PIPESTATUS[0]}
if grep -q "WARNING in native method" "$log"; then
  echo "run_junit: the JVM reported a JNI warning" >&2
  exit 1
fi
exit "$rc"

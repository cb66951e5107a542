#!/usr/bin/env bash
# Prints why tests were skipped in the last ctest run of a build folder, which ctest itself shows only as
# "Skipped": GoogleTest's skip messages, Qt Test's SKIP lines and the "SKIP: " lines of the shell tests.
# Prints nothing when nothing was skipped. Usage: scripts/skip-reasons.sh BUILD_DIR
set -euo pipefail
log="${1:-build}/Testing/Temporary/LastTest.log"
[[ -f $log ]] || exit 0
awk '
    function report(why) {
        if (!found) print "Skipped, and why:"
        found = 1
        print "  " name ": " why
    }
    /^[0-9]+\/[0-9]+ Test: / { name = substr($0, index($0, "Test: ") + 6); next }
    /^Output:$/ { output = 1; gtest = 0; next }
    /^<end of output>$/ { output = 0; next }
    !output { next }
    / Skipped$/ { gtest = 1; next }            # GoogleTest: the message follows, up to "[  SKIPPED ]"
    /^\[  SKIPPED \]/ { gtest = 0; next }
    gtest && NF { report($0); next }
    /^SKIP *: / { sub(/^SKIP *: */, ""); report($0) }   # Qt Test: "SKIP   : Test::function() why"
' "$log"

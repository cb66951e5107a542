#!/usr/bin/env bash
# Prints, after a ctest run of a build folder that failed, the lines that say what failed: Qt Test's FAIL!
# and its Loc: line, GoogleTest's "Failure" lines with what follows, and the shell tests' "FAIL" lines. A
# failing test's whole output can be long enough that a log's tail no longer shows them.
# Usage: scripts/failure-lines.sh BUILD_DIR
set -euo pipefail
log="${1:-build}/Testing/Temporary/LastTest.log"
[[ -f $log ]] || exit 0
awk '
    /^[0-9]+\/[0-9]+ Test: / { name = substr($0, index($0, "Test: ") + 6); next }
    /^FAIL! *: / || /: Failure$/ || /^FAIL[: ]/ { follow = 6; if (!found) print "What failed:"; found = 1
                                               print "  " name ":" }
    follow > 0 { print "    " $0; --follow }
' "$log"

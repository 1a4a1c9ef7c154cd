#!/bin/sh
# What the runner (build/wine-run) says of a program that ends with a failure
# before it printed anything, of one ended from outside, of one that Wine
# never started and of one whose library failed in its start-up, and what it
# passes on of one that prints: as CTest runs a test program (KR_MARKS_START
# set: the program marks its start) and as a person runs one (not set: the
# runner only runs it). A program that started is never run again; one that
# Wine's loader says it could not start is started once more; one whose
# library crashed or failed before the program started is not, whatever its
# status.
#   wine_run_reports.sh <wine-run> <runprobe.exe> <runprobe_unstartable.exe>
#                       <runprobe_faultystart.exe> <work folder>
set -u
WINE_RUN="$1"
PROBE="$2"
UNSTARTABLE="$3"
FAULTY="$4"
WORK="$5"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

mkdir -p "$WORK" || { echo "FAIL: cannot make $WORK"; exit 1; }
OUT="$WORK/out"
ERR="$WORK/err"
COUNT="$WORK/count"
WIN_COUNT="Z:$COUNT"

# run test|person PROGRAM ARGS...: $status, the output in $OUT and $ERR.
run() {
    as=$1
    shift
    rm -f "$COUNT"
    if [ "$as" = test ]; then
        KR_MARKS_START=1 "$WINE_RUN" "$@" >"$OUT" 2>"$ERR"
    else
        env -u KR_MARKS_START "$WINE_RUN" "$@" >"$OUT" 2>"$ERR"
    fi
    status=$?
}
# How many times the program ran (the lines it appended).
runs() {
    if [ -f "$COUNT" ]; then wc -l <"$COUNT" | tr -d ' '; else echo 0; fi
}
# expect_said CASE LINE...: the error output is these lines (extended regular
# expressions, whole lines), nothing is on the standard output.
expect_said() {
    what=$1
    shift
    [ -s "$OUT" ] && fail "$what: printed on the standard output: $(cat "$OUT")"
    [ "$(wc -l <"$ERR" | tr -d ' ')" = $# ] || fail "$what: $# lines expected, the error output was: $(cat "$ERR")"
    n=0
    for line in "$@"; do
        n=$((n + 1))
        sed -n "${n}p" "$ERR" | grep -Eqx "$line" || fail "$what: line $n is not /$line/: $(cat "$ERR")"
    done
}
# expect_printed CASE: runprobe.exe's "print" ended with 0, its output and
# error output as it wrote them, and nothing added.
expect_printed() {
    [ $status = 0 ] || fail "$1: status $status"
    printf 'to the standard output\r\n' | cmp -s - "$OUT" || fail "$1: the output was: $(od -c "$OUT")"
    printf 'to the error output' | cmp -s - "$ERR" || fail "$1: the error output was: $(od -c "$ERR")"
}

# A test program that prints nothing and ends with 3: its status, that it
# started, once.
run test "$PROBE" 3 "$WIN_COUNT"
[ $status = 3 ] || fail "exit 3 as a test: status $status"
expect_said "exit 3 as a test" 'wine-run: runprobe\.exe ended with exit status 3 after [0-9]+ ms; it had started'
[ "$(runs)" = 1 ] || fail "exit 3 as a test: ran $(runs) times"

# One that succeeds: nothing is said.
run test "$PROBE" 0 "$WIN_COUNT"
[ $status = 0 ] || fail "exit 0 as a test: status $status"
expect_said "exit 0 as a test"
[ "$(runs)" = 1 ] || fail "exit 0 as a test: ran $(runs) times"

# One ended from outside while it ran, with status 0 (as every program of the
# prefix is when Wine's server goes away): a failure, and that it had started.
run test "$PROBE" ended "$WIN_COUNT"
[ $status = 1 ] || fail "ended from outside as a test: status $status"
expect_said "ended from outside as a test" \
    "wine-run: runprobe\\.exe ended with exit status 0 after [0-9]+ ms without finishing; it had started \\(ended from outside: Wine's server went away\\?\\)"
[ "$(runs)" = 1 ] || fail "ended from outside as a test: ran $(runs) times"

# One that aborted after it started: the same status 3 as the first, but
# without finishing, and what Wine's status 3 is when the C runtime did not end
# the program; once.
run test "$PROBE" abort "$WIN_COUNT"
[ $status = 3 ] || fail "abort as a test: status $status"
expect_said "abort as a test" \
    'wine-run: runprobe\.exe ended with exit status 3 \(0x80000003: a breakpoint, or abort\) after [0-9]+ ms without finishing; it had started'
[ "$(runs)" = 1 ] || fail "abort as a test: ran $(runs) times"

# One that prints: its output and its error output reach the caller as they
# were written, the error output's last text without an end of line too.
run test "$PROBE" print "$WIN_COUNT"
expect_printed "printing as a test"

# One that Wine cannot start (a library it imports is missing): Wine's status
# for it, that it never started, and a second start that ends the same way.
# What Wine's loader says of it, which told the runner, is not passed on.
not_started='wine-run: runprobe_unstartable\.exe ended with exit status 53 \(0xC0000135: a library it needs was not found\) after [0-9]+ ms before it started'
run test "$UNSTARTABLE" "$WIN_COUNT"
[ $status = 53 ] || fail "unstartable as a test: status $status"
expect_said "unstartable as a test" "$not_started \\(Wine did not start it\\); starting it once more" \
    "$not_started, once more"
[ "$(runs)" = 0 ] || fail "unstartable as a test: ran $(runs) times"

# One that is not there: Wine's line for it (which it prints whatever it is
# told), and the same two starts.
not_started='wine-run: absent\.exe ended with exit status 53 \(0xC0000135: the program was not found\) after [0-9]+ ms before it started'
not_found='wine: failed to open ".*absent\.exe": c0000135'
run test "$WORK/absent.exe"
[ $status = 53 ] || fail "absent as a test: status $status"
expect_said "absent as a test" "$not_found" "$not_started \\(Wine did not start it\\); starting it once more" \
    "$not_found" "$not_started, once more"

# One whose library fails in its start-up on its first load only, before the
# program started: the status Wine ends it with, and no second start (which
# would pass, as the last run shows).
#   faulty_start FAULT STATUS MEANING
DONE="$WORK/fault-done"
faulty_start() {
    what="library start $1 as a test"
    rm -f "$DONE"
    RUNPROBE_FAULT=$1
    RUNPROBE_FAULT_DONE="Z:$DONE"
    export RUNPROBE_FAULT RUNPROBE_FAULT_DONE
    run test "$FAULTY" "$WIN_COUNT"
    [ $status = "$2" ] || fail "$what: status $status"
    expect_said "$what" "wine-run: runprobe_faultystart\\.exe ended with exit status $2 \\($3\\) after [0-9]+ ms before it started, in its libraries' start-up or in Wine's; not started again"
    [ "$(runs)" = 0 ] || fail "$what: ran $(runs) times"
    [ -f "$DONE" ] || fail "$what: the library did not fail"
    run test "$FAULTY" "$WIN_COUNT"
    [ $status = 0 ] || fail "$what, started again: status $status"
    expect_said "$what, started again"
    [ "$(runs)" = 1 ] || fail "$what, started again: ran $(runs) times"
    unset RUNPROBE_FAULT RUNPROBE_FAULT_DONE
}
faulty_start crash 5 "0xC0000005: an access violation"
faulty_start refuse 66 "0xC0000142: a library it needs failed to initialise"
# 0xE0000035 ends it with the status of a library not found (53), but Wine's
# loader did not say so: not started again either.
faulty_start raise 53 "a code that ends in 0x35; Wine's loader did not report a missing library"

# As a person runs them: the same statuses, nothing added.
run person "$PROBE" 3 "$WIN_COUNT"
[ $status = 3 ] || fail "exit 3 by hand: status $status"
expect_said "exit 3 by hand"
[ "$(runs)" = 1 ] || fail "exit 3 by hand: ran $(runs) times"
run person "$PROBE" print "$WIN_COUNT"
expect_printed "printing by hand"
run person "$UNSTARTABLE" "$WIN_COUNT"
[ $status = 53 ] || fail "unstartable by hand: status $status"
expect_said "unstartable by hand"

[ $failures = 0 ] || exit 1
echo "PASS: the runner's reports"

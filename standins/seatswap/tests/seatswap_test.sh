#!/usr/bin/env bash
# seatswap in a fake install tree, with /bin/cat playing macro_sieve: the
# program gets the -f file as its only argument and its exit status comes
# back; a program that is not a copy of the installed one, one that others
# may write, a FIFO, a caller that may not act as the worker and a wrong
# command line are refused before anything starts; installed set-user-id
# (when the test runs as root), it opens the program with its caller's
# rights.
#   seatswap_test.sh SEATSWAP LAYOUT
# LAYOUT is the build's install_layout.sh.
set -euo pipefail
built=$1
. "$2"
top=$(mktemp -d /tmp/seatswap_test.XXXXXX)
trap 'rm -rf "$top"' EXIT
chmod 755 "$top"
root=$top/$SW_ROOT
seatswap=$top/$SW_SEATSWAP
driver=$top/$SW_TOOL_DIR/$SW_MACRO_SIEVE
install -D -m 755 "$built" "$seatswap"
install -D -m 755 /bin/cat "$driver"
user=$root/workspace/u/tessel/tools/scan/divuvazov
install -D -m 755 /bin/cat "$user/macro_sieve"
printf '{"a.c": []}' > "$top/params.json"
chmod 644 "$top/params.json"
me=$(id -un)
launch() { "$seatswap" -t\ divuvazov "$@" "-s $top/t,$top/tools" "-k $top/abort_task" "-m $top" ; }
fail() { echo "FAIL: $*"; exit 1; }

# The copy runs with the parameter file; so does the installed program.
out=$(launch "-b $user/macro_sieve" "-w $me" "-f $top/params.json")
[ "$out" = '{"a.c": []}' ] || fail "the copy printed '$out'"
out=$(launch "-b" "$driver" "-w" "$me" "-f" "$top/params.json" "-c $top")
[ "$out" = '{"a.c": []}' ] || fail "the installed program printed '$out'"

# The program's exit status comes back.
set +e
launch "-b $user/macro_sieve" "-w $me" "-f $top/missing.json" 2>/dev/null; rc=$?
set -e
[ "$rc" = 1 ] || fail "exit status $rc instead of cat's 1"

expect_refusal() {
  local want=$1 why=$2; shift 2
  set +e
  err=$("$@" 2>&1 >/dev/null); rc=$?
  set -e
  [ "$rc" = "$want" ] || fail "$why: exit status $rc ($err)"
  [ -n "$err" ] || fail "$why: no reason given"
}

# Another program, a changed copy, a copy others may write.
install -m 755 /bin/ls "$user/other"
expect_refusal 126 "another program" launch "-b $user/other" "-w $me" "-f $top/params.json"
cp "$user/macro_sieve" "$user/changed"; printf 'x' >> "$user/changed"
expect_refusal 126 "a changed copy" launch "-b $user/changed" "-w $me" "-f $top/params.json"
install -m 775 /bin/cat "$user/writable"
expect_refusal 126 "a group-writable copy" launch "-b $user/writable" "-w $me" "-f $top/params.json"
expect_refusal 126 "a missing program" launch "-b $user/missing" "-w $me" "-f $top/params.json"
expect_refusal 126 "an unknown worker" launch "-b $user/macro_sieve" "-w no_such_worker_x" "-f $top/params.json"

# A caller that is not root may act only as itself.
if [ "$(id -u)" = 0 ]; then
  expect_refusal 126 "nobody acting as root" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$seatswap" "-b $user/macro_sieve" "-w root" \
    "-f $top/params.json"
else
  expect_refusal 126 "a user acting as root" launch "-b $user/macro_sieve" "-w root" "-f $top/params.json"
fi

# A FIFO under the program's name is refused at once, it does not hold the
# launcher up; a device and a folder are refused as what they are.
mkfifo "$user/fifo"
expect_refusal 126 "a FIFO" timeout 10 "$seatswap" "-b $user/fifo" "-w $me" "-f $top/params.json"
[ "$err" = "seatswap: '$user/fifo' is not a regular file" ] || fail "a FIFO: '$err'"
for other in /dev/null "$user"; do
  expect_refusal 126 "$other" launch "-b $other" "-w $me" "-f $top/params.json"
  [ "$err" = "seatswap: '$other' is not a regular file" ] || fail "$other: '$err'"
done

# Installed set-user-id, the launcher opens the program with its caller's
# rights: a copy in a folder the caller may not read is not started, and
# the answer for a missing file there is the answer for a present one.
if [ "$(id -u)" = 0 ]; then
  chmod 4755 "$seatswap"
  secret=$top/secret
  mkdir -m 700 "$secret"
  install -m 755 /bin/cat "$secret/macro_sieve"
  install -m 755 /bin/ls "$secret/other"
  as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$seatswap" "$@" "-w nobody" "-f $top/params.json"; }
  expect_refusal 126 "a copy the caller may not read" as_nobody "-b $secret/macro_sieve"
  expect_refusal 126 "a missing file where the caller may not look" as_nobody "-b $secret/missing"
  missing_reason=${err//"$secret/missing"/FILE}
  expect_refusal 126 "another file where the caller may not look" as_nobody "-b $secret/other"
  other_reason=${err//"$secret/other"/FILE}
  [ "$other_reason" = "$missing_reason" ] || fail "the answers tell a missing file ($missing_reason) from a present one ($other_reason)"
  # What the caller may read still runs, as the caller.
  out=$(as_nobody "-b $user/macro_sieve")
  [ "$out" = '{"a.c": []}' ] || fail "the set-user-id launcher printed '$out'"
  chmod 755 "$seatswap"
fi

# Wrong command lines.
expect_refusal 2 "no program" "$seatswap" "-w $me" "-f $top/params.json"
expect_refusal 2 "an unknown option" launch "-b $user/macro_sieve" "-w $me" "-f $top/params.json" "-x y"
expect_refusal 2 "a repeated option" launch "-b $user/macro_sieve" "-w $me" "-w $me" "-f $top/params.json"
expect_refusal 2 "an option without its value" "$seatswap" "-b $user/macro_sieve" "-w $me" "-f"
echo "seatswap: ok"

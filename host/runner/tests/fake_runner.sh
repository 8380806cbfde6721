#!/bin/sh
# Stands in for the runner, to show how panelsim meets a runner that misbehaves. FAKE_RUNNER
# says how: garbled (a good Hello, then a reply no message has), silent (a good Hello, then
# nothing), old (a Hello of another protocol version), dies (ends at once), stranger (a Hello
# of another program), huge_count (a reply whose count its frame cannot hold), aborts (ends as
# the C run time's abort does), chatty (floods stderr, then ends), leaves_child (starts a
# process, writes its number to FAKE_RUNNER_PIDFILE, then ends).
hello='\007\000\000\000\001PSRN\011\000'
case $FAKE_RUNNER in
  garbled) printf "$hello"'\377\377\377\377' ;;
  silent) printf "$hello" ;;
  old) printf '\007\000\000\000\001PSRN\001\000' ;;
  dies) exit 0 ;;
  stranger) printf '\007\000\000\000\001HTTP\004\000' ;;
  huge_count) printf "$hello"'\025\000\000\000\003\377\377\377\377\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000\000' ;;
  aborts) printf "$hello"; exit 3 ;;
  chatty) printf "$hello"; head -c 1000000 /dev/zero | tr '\000' x >&2; exit 5 ;;
  leaves_child)
    printf "$hello"
    sleep 300 </dev/null >/dev/null 2>&1 &
    echo $! >"$FAKE_RUNNER_PIDFILE"
    exit 4 ;;
esac
exec sleep 30

#!/bin/sh
# Stands in for the runner, to show how panelsim meets a runner that misbehaves. FAKE_RUNNER
# says how: garbled (a good Hello, then a reply no message has), silent (a good Hello, then
# nothing), old (a Hello of another protocol version), dies (ends at once).
hello='\007\000\000\000\001PSRN\004\000'
case $FAKE_RUNNER in
  garbled) printf "$hello"'\377\377\377\377' ;;
  silent) printf "$hello" ;;
  old) printf '\007\000\000\000\001PSRN\001\000' ;;
  dies) exit 0 ;;
esac
exec sleep 30

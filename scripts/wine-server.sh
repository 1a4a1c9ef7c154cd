#!/bin/sh
# Starts the one persistent wineserver of a run for $WINEPREFIX. A server still
# there from an earlier step (the build prepares the prefix, and that server
# lingers for a few seconds) would make the start fail: wait for it to end,
# and stop it if it does not.
timeout 15 wineserver -w 2>/dev/null || wineserver -k 2>/dev/null || true
exec wineserver -p

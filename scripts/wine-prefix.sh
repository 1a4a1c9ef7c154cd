#!/bin/sh
# Creates the build's private Wine prefix (once) and applies its settings:
# English, quiet, null graphics driver, no crash dialog.
set -e
prefix="$1"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all LC_ALL=C.UTF-8 LANG=C.UTF-8 WINEDLLOVERRIDES="mscoree,mshtml="
# A prefix whose creation failed is not marked ready: the next build tries again.
if [ ! -f "$prefix/.kr-ready" ] && ! "$here/wine-cmd" wineboot -i >/dev/null 2>&1; then
  echo "wine-prefix.sh: wineboot -i failed for $prefix" >&2
  exit 1
fi
"$here/wine-cmd" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
"$here/wine-cmd" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
# The settings stay with the running server and reach the prefix files when it ends.
touch "$prefix/.kr-ready"

# shellcheck shell=bash
# x11-prefix.sh - sourced by the scripts that show a dialog program in a window.
# The build's own prefix uses Wine's null graphics driver, which draws nothing;
# these scripts use a prefix of their own with the X11 driver, made once.
#
#   . scripts/x11-prefix.sh
#   kr_x11_prefix BUILD     # exports WINEPREFIX (KR_WINEPREFIX_X11, else
#                           # BUILD/wineprefix-x11) and the quiet settings
#
kr_x11_prefix() {
  local wine
  wine="$(dirname "${BASH_SOURCE[0]}")/wine-cmd"
  export WINEPREFIX="${KR_WINEPREFIX_X11:-$1/wineprefix-x11}" WINEDEBUG=-all LC_ALL=C.UTF-8 LANG=C.UTF-8
  export WINEDLLOVERRIDES="mscoree,mshtml="
  if [ ! -f "$WINEPREFIX/.kr-ready" ]; then
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot -i >/dev/null 2>&1 || true
    "$wine" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
    # Without a window manager Wine draws the captions itself.
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
    wineserver -w || true
    touch "$WINEPREFIX/.kr-ready"
  fi
}

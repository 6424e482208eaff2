#!/usr/bin/env bash
# One wine prefix per build folder for the Windows host's tests, with a warm wineserver.
#   wine_prefix.sh start|stop <prefix> <wine64> <wineserver> [<keep-alive program>]
set -euo pipefail
action=$1
export WINEPREFIX=$2
wine=$3
wineserver=$4
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case "$action" in
start)
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        mkdir -p "$WINEPREFIX"
        "$wine" wineboot --init </dev/null >/dev/null 2>&1
    fi
    # Headless windows: without a graphics driver CreateWindowExW fails.
    "$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null
    # Restart the server so the desktop process starts with the null driver, then keep it
    # warm; it ends itself a minute after its last client should the stop step not run.
    "$wineserver" -k || true
    "$wineserver" -w
    # Detached from this script's output, which the test runner waits on.
    "$wineserver" -p60 </dev/null >/dev/null 2>&1
    # A resident client keeps wine's own system processes running between the cases; started
    # by a case instead, they would inherit its output and hold the runner for seconds.
    nohup "$wine" "$5" keep_alive </dev/null >/dev/null 2>&1 &
    # Waits until the session is up, so no case is the one that starts it.
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1
    ;;
stop)
    "$wineserver" -k || true
    ;;
esac

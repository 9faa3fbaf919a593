#!/bin/sh
# Runs a Windows program under wine in a prefix of its own:
#   wine-run.sh PREFIX PROGRAM.exe [ARGUMENTS...]
# The prefix is made on first use (about 10 s; a lock keeps parallel first uses from making it
# twice). wine's own messages are switched off (WINEDEBUG=-all), so the program's standard
# output and error are its own. `wine-run.sh PREFIX --server SECONDS` starts a wineserver, and
# wine's services, that stay for SECONDS after the last program ends, so that a run of tests
# does not pay wine's start each time; `wine-run.sh PREFIX --stop` ends them.
set -eu

prefix=$1
shift
export WINEPREFIX="$prefix" WINEDEBUG=-all
# No Mono or Gecko: nothing here is .NET or HTML, and wine would offer to download them. No
# menu builder either: it would put the prefix's Start menu entries into the desktop's menus
# of the user who runs the tests.
# A caller's own overrides are not taken: they could switch the menu builder back on.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# wine turns the Windows names of files into Unix ones in the character set of the Unix locale:
# under the C locale a folder named "Übertakten" cannot be made. A caller whose locale is not
# UTF-8 (a bare root, `env -i`) gets C.UTF-8 for the character type alone; the Windows locale,
# and with it the decimal symbol, still follows the caller's other settings.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
    if [ -n "${LC_ALL:-}" ]; then
        export LC_ALL=C.UTF-8
    else
        export LC_CTYPE=C.UTF-8
    fi
fi
wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine=wine
export WINELOADER="$wine"
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=wineserver

if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$(dirname "$prefix")"
    flock "$prefix.lock" sh -c '
        if [ ! -f "$WINEPREFIX/system.reg" ]; then
            "$WINELOADER" wineboot --init >/dev/null 2>&1 || true
            "$1" -w
            # The wine of Debian does not load the fonts of its package fonts-wine by
            # itself: "MS Sans Serif" then falls back to another face, and the caption
            # buttons, drawn in Marlett, come out as letters. The Fonts folder of the prefix
            # is read, so they go there, before the registry marks the prefix as made.
            if [ -d /usr/share/wine/fonts ]; then
                cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
            fi
            # The server writes the registry as it ends; on a busy machine -w has been seen to
            # return before the file was there. Wait for it, a minute at the most.
            tries=0
            while [ ! -f "$WINEPREFIX/system.reg" ] && [ "$tries" -lt 120 ]; do
                sleep 0.5
                "$1" -w
                tries=$((tries + 1))
            done
            [ -f "$WINEPREFIX/system.reg" ] || { echo "wine-run.sh: cannot make $WINEPREFIX" >&2; exit 1; }
        fi' sh "$wineserver"
fi

case "${1:-}" in
--server)
    # A server that runs already for this prefix stays as it is. The first program of a
    # session starts wine's own services, which keep the standard output and error they
    # inherit for as long as the server lives: a program with no output of its own starts
    # them here, so that no caller waits for the end of pipes that they hold.
    "$wineserver" -p"${2:-60}" 2>/dev/null || true
    "$wine" cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
    exit 0
    ;;
--stop)
    exec "$wineserver" -k
    ;;
esac
exec "$wine" "$@"

#!/usr/bin/env bash
# The Windows installer under wine, as a user's `msiexec` runs it without asking anything:
#   - /i installs both programs and README.txt into Program Files\Ratiowise, byte for byte the
#     built files, and a Start menu entry "Ratiowise" that starts ratiowise.exe there with the
#     application icon; the installed ratiowise-cli.exe runs;
#   - /x takes every one of them away again, the folder included.
# wine's menu builder is switched off, so no entry reaches this machine's own desktop menus.
#
# usage: msi_install.sh WINE_RUN PREFIX ratiowise-windows-x64.msi ratiowise.exe ratiowise-cli.exe
#                       ratiowise.ico
set -euo pipefail

wine_run=$1
prefix=$2
msi=$3
window=$4
cli=$5
icon=$6

fail() {
    echo "FAIL: $*"
    exit 1
}
command -v wine >/dev/null || {
    echo "the installer test needs wine (Debian: wine wine64)"
    [[ -n "${CI:-}" ]] && exit 1
    exit 77
}

export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# wine reads the package through its Z: drive, which is the host's root.
msi_path="Z:${msi//\//\\}"
folder="$prefix/drive_c/Program Files/Ratiowise"

msiexec() {
    "$wine_run" "$prefix" msiexec "$@" >/dev/null 2>&1
}

# The Start menu entries of the package, in the machine's menu or the user's: wine's installer
# puts a package's entries into the user's menu even where the package is for every user.
entries() {
    local menu menus
    menus=("$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
        "$prefix"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs)
    for menu in "${menus[@]}"; do
        [[ -f "$menu/Ratiowise.lnk" ]] && echo "$menu/Ratiowise.lnk"
    done
    return 0
}

# A run that stopped half-way leaves its installation behind: take it away first.
msiexec /x "$msi_path" /qn || true
[[ ! -e "$folder" && -z "$(entries)" ]] || fail "a Ratiowise installation is left in $prefix"

msiexec /i "$msi_path" /qn || fail "msiexec /i ended with status $?"
for pair in "ratiowise.exe=$window" "ratiowise-cli.exe=$cli"; do
    name=${pair%%=*}
    cmp -s "$folder/$name" "${pair#*=}" || fail "$name is not installed as built"
done
grep -q $'\r$' "$folder/README.txt" || fail "README.txt is not installed with Windows line ends"

entry=$(entries)
[[ $(echo "$entry" | grep -c .) == 1 ]] || fail "not one Start menu entry Ratiowise.lnk: '$entry'"
# The shortcut names its target and its icon as Windows paths (in UTF-16 and in the local
# code page).
target=$(strings -a "$entry" | grep -F 'C:\Program Files\Ratiowise\ratiowise.exe' || true)
[[ -n "$target" ]] || fail "the Start menu entry does not start Program Files\\Ratiowise\\ratiowise.exe"
icon_path=$(strings -a -el "$entry" | grep -o 'C:\\windows\\Installer\\.*\.ico' | head -n1 || true)
[[ -n "$icon_path" ]] || fail "the Start menu entry has no icon"
icon_file="$prefix/drive_c/${icon_path#C:\\}"
icon_file=${icon_file//\\//}
cmp -s "$icon_file" "$icon" || fail "the Start menu entry's icon $icon_path is not the program's"

version=$("$wine_run" "$prefix" "C:\\Program Files\\Ratiowise\\ratiowise-cli.exe" --version | tr -d '\r')
[[ "$version" == "ratiowise-cli "* ]] || fail "the installed ratiowise-cli.exe --version printed '$version'"

msiexec /x "$msi_path" /qn || fail "msiexec /x ended with status $?"
[[ ! -e "$folder" ]] || fail "Program Files\\Ratiowise is left after /x: $(ls -A "$folder")"
[[ -z "$(entries)" ]] || fail "the Start menu entry is left after /x"
[[ ! -e "$icon_file" ]] || fail "the icon is left after /x"

echo "installer under wine: installed (files, Start menu entry with icon, $version), then removed"

#!/usr/bin/env bash
# What ratiowise.exe carries besides its code, read back from the built file by windres: the
# version block (file version 0.1.0.0, product version PRODUCT_VERSION, product name
# Ratiowise), the manifest (common controls 6.0.0.0, per-monitor DPI awareness v2) and the
# application icon as the first icon group, with every size of the icon theme.
#
# usage: resources.sh WINDRES ratiowise.exe PRODUCT_VERSION
set -euo pipefail

windres=$1
exe=$2
product=$3

fail() {
    echo "FAIL: $*"
    exit 1
}

rc=$("$windres" -i "$exe" -O rc) || fail "windres cannot read the resources of $exe"
expect() {
    grep -Eq "$1" <<<"$rc" || fail "no $2 in the resources of $exe"
}
expect '^ FILEVERSION 0, 1, 0, 0$' "file version 0.1.0.0"
expect "^ PRODUCTVERSION ${product//./, }\$" "product version $product"
expect 'VALUE "ProductName", "Ratiowise"' "product name"
expect "VALUE \"ProductVersion\", \"$product\"" "product version text"
expect 'name=""Microsoft.Windows.Common-Controls"" version=""6.0.0.0""' "common controls 6"
expect '>PerMonitorV2' "per-monitor DPI awareness v2"
# The icon group 1, the one the shell shows for the file, with the seven sizes 16 to 256.
group=$(awk '/^1 14 \/\* RT_GROUP_ICON \*\//{f=1} f&&/Has [0-9]+ elements/{print; exit}' <<<"$rc")
[[ "$group" == *"Has 7 elements"* ]] || fail "icon group 1 is '$group', not seven sizes"
echo "resources: version block, manifest and icon as expected"

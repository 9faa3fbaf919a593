#!/usr/bin/env bash
# Checks that every #include in the source tree points down the layers:
#   scripts/check_layers.sh [SRC_DIR]        (default: src/ beside this script)
# A file belongs to the layer named by its first directory under SRC_DIR. A quoted include
# names its header from SRC_DIR ("model/Tables.h"), and its first directory must be one the
# file's layer may use; a bare name ("Tables.h") is a header beside the file. The core layers
# and the command line include no Qt header. A directory that is no layer fails the check, so
# a new layer is added here first. Prints every violation and exits 1 if there is one.
set -euo pipefail

SRC=${1:-$(cd "$(dirname "$0")/../src" && pwd)}

# The layers each layer may include, itself first.
declare -A ALLOWED=(
    [extended]="extended"
    [model]="model extended"
    [text]="text model extended"
    [chart]="chart model extended"
    [reference]="reference chart model extended"
    [form]="form text chart model extended"
    [cli]="cli winsys text chart model extended"
    [gui]="gui form text chart model extended"
    [web]="web form text chart model extended"
    [winsys]="winsys text chart model extended"
    [win]="win winsys form text chart model extended"
    [app]="app gui win winsys cli text chart model extended"
)
# The layers that are plain C++: no Qt. (The two Windows layers, win and winsys, are the only
# ones that include the Win32 headers.)
NO_QT="extended model text chart reference form cli web winsys win"

violations=0
report() {
    echo "$1" >&2
    violations=$((violations + 1))
}

while IFS= read -r -d '' file; do
    relative=${file#"$SRC"/}
    layer=${relative%%/*}
    if [ "$layer" = "$relative" ]; then
        report "$relative: lies in no layer directory"
        continue
    fi
    if [ -z "${ALLOWED[$layer]+set}" ]; then
        report "$relative: $layer is no known layer (add it to scripts/check_layers.sh)"
        continue
    fi
    allowed=" ${ALLOWED[$layer]} "
    while IFS= read -r match; do
        line=${match%%:*}
        text=${match#*:}
        if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
            header=${BASH_REMATCH[1]}
            if [[ $header == */* ]]; then
                target=${header%%/*}
                if [[ $allowed != *" $target "* ]]; then
                    report "$relative:$line: $layer includes $header (it may use:${allowed% })"
                fi
            fi
        elif [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
            header=${BASH_REMATCH[1]}
            if [[ " $NO_QT " == *" $layer "* && $header =~ ^Q ]]; then
                report "$relative:$line: $layer includes <$header>, but $layer is built without Qt"
            fi
        fi
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(find "$SRC" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) \
    -print0 | sort -z)

if [ "$violations" -gt 0 ]; then
    echo "layering: $violations include(s) point up or across the layers" >&2
    exit 1
fi
echo "layering: every include points down"

#!/usr/bin/env bash
# Copies the sample store modules into the user's store module directory when
# that directory is missing or empty, so that a first start lists real stores.
# A directory that already holds anything is left exactly as it is, and no
# existing file is ever overwritten.
set -euo pipefail

source_dir="${1:-$(dirname "$0")/../modules/stores}"
stores="${HOME:?HOME is not set}/.local/share/sumtrail/modules/stores"

if [ -e "$stores" ] || [ -L "$stores" ]; then
    if [ ! -d "$stores" ] || [ -n "$(ls -A "$stores")" ]; then
        exit 0
    fi
fi

mkdir -p "$stores"
for module in "$source_dir"/*.json; do
    [ -e "$module" ] || continue
    cp -n "$module" "$stores/"
done
echo "Installed the sample store modules into $stores"

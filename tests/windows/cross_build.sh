#!/usr/bin/env bash
# Builds the 32-bit Windows program with the windows preset, runs its tests
# under wine and makes its archive. Exits 77, which the test suite counts as
# skipped, where the cross compiler or wine is missing.
set -eu
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
for tool in i686-w64-mingw32-g++ wine wineserver; do
    if ! command -v $tool >/dev/null; then
        echo "skipped: $tool not found"
        exit 77
    fi
done
exec cmake --workflow --preset windows

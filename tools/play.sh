#!/usr/bin/env bash
# `make play`: runs the game from a release build. Until the game window exists it shows what the
# word engine does on a sample position.
set -euo pipefail
build=${1:-build/release}
if [[ -x "$build/app/lettrix" ]]; then
    exec "$build/app/lettrix" "${@:2}"
fi
engine="$build/app/lettrix-engine"
board='...../...../книга/...../.....'
echo "The game window is not built yet; here is the word engine on a sample position."
echo "Board (top row first): $board"
for difficulty in 0 1 2 3; do
    printf 'difficulty %s: ' "$difficulty"
    "$engine" best-move --difficulty "$difficulty" --board "$board" --used книга
done
"$engine" stats

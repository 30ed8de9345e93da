#!/bin/sh
# Screenshots of the game scene in every mode and grid size (count-in, play,
# fever, result), joined into DIR/contact.png.
# Usage: bench/game/contact-sheet.sh BUILD_DIR OUT_DIR
set -e
build=${1:-build/dev}
out=${2:-$build/game-shots}
rm -rf "$out"
for config in 0 1 2 3 4 5 6; do
    "$build/bench/game/bench_game" --shots "$out" "$config" >/dev/null 2>&1
done
"$build/bench/game/bench_game" --contact "$out"

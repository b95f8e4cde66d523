#!/usr/bin/env bash
# Renders the icon's PNG sizes from its SVG into data/icons (needs rsvg-convert from Debian librsvg2-bin).
set -euo pipefail

cd "$(dirname "$0")/../data/icons/hicolor"
Svg=scalable/apps/org.varnel.Varnel.svg
for Size in 48 64 128 256; do
    mkdir -p "${Size}x${Size}/apps"
    rsvg-convert --width "$Size" --height "$Size" "$Svg" --output "${Size}x${Size}/apps/org.varnel.Varnel.png"
done
echo "icons rendered from $Svg"

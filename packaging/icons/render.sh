#!/usr/bin/env bash
# Renders the PNG sizes of the icon from tirvolx100.svg (run after changing the SVG and
# commit the result; the build installs the committed files). Needs rsvg-convert:
# bash scripts/install-deps.sh --icons
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 22 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" tirvolx100.svg -o "tirvolx100-$size.png"
done

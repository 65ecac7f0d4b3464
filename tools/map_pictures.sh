#!/bin/sh
# Makes the README's pictures of the maps: zendril-export's SVG of the
# example, whole, in boxes and round the north pole, drawn by rsvg-convert
# (apt-get install librsvg2-bin).
#
#   tools/map_pictures.sh [ZENDRIL_EXPORT]    (default build/zendril-export)
#
# Writes map/pictures/world.png, europe.png, great_lakes.png and
# far_north.png; run it from the top of the source tree.
set -eu
export_program=${1:-build/zendril-export}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

picture() {
  name=$1
  shift
  "$export_program" -f svg -o "$scratch/$name.svg" "$@" examples/world3.bgl
  rsvg-convert -o "map/pictures/$name.png" "$scratch/$name.svg"
}

mkdir -p map/pictures
picture world
picture europe --box 35,60,-10,30
picture great_lakes --box 40,45,-90,-80
picture far_north --box 55,90,-180,180

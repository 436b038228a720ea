#!/bin/sh
# Rebuilds the drawn resources under res/ (the build copies res/ as it is; run this only when
# a picture, the chime or the manual placeholder changes, then commit the files).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra -Werror "$here/make_resources.cpp" \
    $(wx-config --cxxflags core,base) $(wx-config --libs core,base) -o "$out/make_resources"
"$out/make_resources" "$here/../res"

#!/usr/bin/env bash
# As a user installs it: `cmake --install` into a fresh prefix, then `cpack -G DEB` of the build
# tree; the files, the desktop entry and the package's library dependencies.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "packaging: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in bin/tarnive bin/tarnive-capture share/applications/tarnive.desktop; do
  [ -e "$work/prefix/$file" ] || fail "cmake --install did not install $file"
done
desktop-file-validate "$work/prefix/share/applications/tarnive.desktop" || fail "the desktop entry is not valid"
grep -qx 'Exec=tarnive' "$work/prefix/share/applications/tarnive.desktop" || fail "the desktop entry does not start tarnive"

(cd "$work" && cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$work"/package/*.deb)
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/tarnive ./usr/bin/tarnive-capture ./usr/share/applications/tarnive.desktop; do
  grep -q " $file\$" <<<"$contents" || fail "the package lacks $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
# What the program links: X, its input, monitor and screen-saver extensions, GL through glvnd, GLU,
# and giflib for the capture tool.
for library in libx11-6 libxi6 libxrandr2 libxss1 libsystemd0 libglx0 libopengl0 libglu1-mesa libgif7 libstdc++6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
echo "packaging: installed files, desktop entry and package dependencies are right"

#!/usr/bin/env bash
# As a user installs it and a distribution takes it: `cmake --install` into a fresh prefix, then
# `cpack -G DEB` of the build tree. The installed files, the desktop entry, the metainfo and the
# icons, the copyright file against LICENSE, the package's library dependencies, lintian with no
# error and no warning, and cpack stopping when a tool it needs for the dependencies is missing.
#   packaging_test.sh BUILD_DIR SOURCE_DIR VERSION HARDENED(ON or OFF)
set -euo pipefail
build=$1
source=$2
version=$3
hardened=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# lintian and appstreamcli keep caches under the home folder: give them the test's own.
export HOME=$work/home XDG_CACHE_HOME=$work/home/.cache XDG_CONFIG_HOME=$work/home/.config
export XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
fail() {
  echo "packaging: $*" >&2
  exit 1
}
app_id=invalid.tarnive.tarnive
icon_sizes=(16 22 24 32 48 64 128 256)

cmake --install "$build" --prefix "$work/prefix" >/dev/null
prefix=$work/prefix
files=(bin/tarnive bin/tarnive-capture share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml
       share/man/man1/tarnive.1.gz share/man/man1/tarnive-capture.1.gz share/doc/tarnive/copyright
       share/doc/tarnive/changelog.gz)
for size in "${icon_sizes[@]}"; do
  files+=(share/icons/hicolor/${size}x${size}/apps/tarnive.png)
done
for file in "${files[@]}"; do
  [ -e "$prefix/$file" ] || fail "cmake --install did not install $file"
done
for size in "${icon_sizes[@]}"; do
  kind=$(file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/tarnive.png")
  [[ $kind == "PNG image data, $size x $size,"* ]] || fail "the ${size}x${size} icon is $kind"
done

desktop=$prefix/share/applications/$app_id.desktop
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
for line in Exec=tarnive Icon=tarnive; do
  grep -qx "$line" "$desktop" || fail "the desktop entry lacks $line"
done
grep -q '^Keywords=.' "$desktop" || fail "the desktop entry has no keywords"
# The metainfo, the desktop entry and the icons checked together as installed.
appstreamcli validate-tree --no-net "$prefix" >"$work/appstream" 2>&1 || {
  cat "$work/appstream" >&2
  fail "appstreamcli does not accept the installed metainfo"
}
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $app_id.desktop"

# The copyright file's licence (its last paragraph) is LICENSE's text, line for line.
awk '/^License: Expat$/ { start = NR } { line[NR] = $0 } END { for (n = start + 1; n <= NR; n++) print line[n] }' \
  "$prefix/share/doc/tarnive/copyright" | sed 's/^ //; s/^\.$//' >"$work/licence-in-copyright"
sed '1,/^Copyright (c) /d' "$source/LICENSE" | sed '1{/^$/d}' >"$work/licence"
diff -u "$work/licence" "$work/licence-in-copyright" >&2 || fail "the copyright file's licence differs from LICENSE"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" "$prefix/share/doc/tarnive/copyright" ||
  fail "the copyright file names another holder than LICENSE"
# The changelog's newest entry is this version.
zcat "$prefix/share/doc/tarnive/changelog.gz" | head -1 | grep -q "^tarnive ($version) " ||
  fail "the changelog's newest entry is not version $version"

(cd "$work" && cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$work"/package/*.deb)
contents=$(dpkg-deb -c "$deb")
for file in "${files[@]}"; do
  grep -q " ./usr/$file\$" <<<"$contents" || fail "the package lacks /usr/$file"
done
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "the package's section is $(dpkg-deb -f "$deb" Section)"
depends=$(dpkg-deb -f "$deb" Depends)
# What the program links: X, its input, monitor and screen-saver extensions, GL through glvnd, GLU,
# the Wayland client, EGL and xkbcommon for the native Wayland backend, and giflib for the capture
# tool.
for library in libx11-6 libxi6 libxrandr2 libxss1 libsystemd0 libglx0 libopengl0 libglu1-mesa \
  libwayland-client0 libwayland-egl1 libwayland-cursor0 libegl1 libxkbcommon0 libgif7 libstdc++6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

# No error and no warning; the hardening is checked where the build has it (not under the
# sanitizers), from lintian's informational tags.
if ! lintian --info --fail-on error,warning "$deb" >"$work/lintian" 2>"$work/lintian-errors" ||
  grep -qE '^(E|W):' "$work/lintian"; then
  cat "$work/lintian" "$work/lintian-errors" >&2
  fail "lintian reports errors or warnings, or could not check the package"
fi
if [ "$hardened" = ON ] && grep -E '^I: .*hardening-' "$work/lintian" >&2; then
  fail "lintian finds the binaries without the hardening"
fi

# Without dpkg-shlibdeps (Debian's dpkg-dev), or without file, cpack stops and says which package
# brings the tool, rather than making a package that depends on nothing.
cpack=$(command -v cpack)
for missing in dpkg-shlibdeps file; do
  tools=$work/tools-without-$missing
  mkdir -p "$tools"
  for tool in dpkg-shlibdeps file; do
    [ "$tool" = "$missing" ] || ln -s "$(command -v "$tool")" "$tools/$tool"
  done
  package=$([ "$missing" = file ] && echo file || echo dpkg-dev)
  if (cd "$work" && PATH=$tools "$cpack" -G DEB -B "$work/without-$missing" --config "$build/CPackConfig.cmake") \
    >"$work/cpack-without" 2>&1; then
    fail "cpack made a package without $missing"
  fi
  said=$(tr -s ' \n' '  ' <"$work/cpack-without")
  grep -q "needs $missing .*Install the Debian package $package " <<<"$said" ||
    fail "cpack without $missing does not say so: $(cat "$work/cpack-without")"
  ! ls "$work/without-$missing"/*.deb >/dev/null 2>&1 || fail "a package was made without $missing"
done
echo "packaging: installed files, desktop entry, metainfo, icons, copyright, dependencies and lintian are right"

#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop finds
# there: the program, its launcher, its icon in every size, its AppStream
# data and its manual page; then runs both validators over them.
#   check_install.sh BUILD_DIR APP_ID VERSION "ICON_SIZES..."
set -euo pipefail
build="$1" id="$2" version="$3" sizes="$4"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(
  bin/kalvora
  "share/applications/$id.desktop"
  "share/metainfo/$id.metainfo.xml"
  share/man/man1/kalvora.1
  share/man/ru/man1/kalvora.1
  share/kalvora/translations/kalvora_en.qm
  "share/icons/hicolor/scalable/apps/$id.svg"
)
for size in $sizes; do expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png"); done
for f in "${expected[@]}"; do
  [ -s "$prefix/$f" ] || fail "$f is missing or empty"
done
[ -x "$prefix/bin/kalvora" ] || fail "bin/kalvora is not executable"
# Nothing of the tests or the demo service goes with the program.
extra="$(cd "$prefix" && find bin -type f ! -name kalvora)"
[ -z "$extra" ] || fail "more than the program in bin/: $extra"

# The libraries the program opens when first needed are not loaded with
# it: libcrypto is large and the others each bring a dozen more; mapping
# them all delays the first window.
needed="$(readelf -d "$prefix/bin/kalvora" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
for lib in libcurl libpulse libportaudio libcrypto; do
  if grep -q "^$lib\." <<<"$needed"; then fail "bin/kalvora is linked to $lib"; fi
done

# Each PNG holds the size its folder names (width and height from IHDR).
be32() { od -An -tu1 -j"$2" -N4 "$1" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}'; }
for size in $sizes; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -s "$png" ] || continue
  w="$(be32 "$png" 16)" h="$(be32 "$png" 20)"
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is ${w}x$h"
done

desktop="$prefix/share/applications/$id.desktop"
metainfo="$prefix/share/metainfo/$id.metainfo.xml"
grep -qx "Icon=$id" "$desktop" || fail "the launcher does not name the icon $id"
grep -qx "Exec=kalvora" "$desktop" || fail "the launcher does not start kalvora"
grep -q "<id>$id</id>" "$metainfo" || fail "the AppStream id is not $id"
grep -q "<release version=\"$version\"" "$metainfo" || fail "no release $version in the AppStream data"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the AppStream data does not launch $id.desktop"
for page in man1 ru/man1; do
  grep -q '^\.TH KALVORA 1 .*"Kalvora '"$version"'"' "$prefix/share/man/$page/kalvora.1" ||
    fail "the manual page $page does not carry version $version"
done
grep -q 'xml:lang="ru"' "$metainfo" || fail "the AppStream data has no Russian text"
grep -q '^Comment\[ru\]=' "$desktop" || fail "the launcher has no Russian comment"

desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

# The installed program answers without a display.
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/kalvora" --version)" ||
  fail "kalvora --version failed"
[ "$out" = "kalvora $version" ] || fail "kalvora --version printed '$out'"

exit "$failed"

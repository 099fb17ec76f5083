#!/bin/sh
# Installs the built program into a temporary prefix and checks what a
# desktop needs: the program with its side files, the desktop entry, the
# icons and the MIME type that opens project files with the program.
#
#   instalacion.sh <build folder>
set -eu

BUILD=$1
PREFIJO=$(mktemp -d /tmp/folimatic-instalacion.XXXXXX)
trap 'rm -rf "$PREFIJO"' EXIT

falla() {
    echo "instalacion: $*" >&2
    exit 1
}

DESTDIR= cmake --install "$BUILD" --prefix "$PREFIJO" >/dev/null || falla "cmake --install failed"

PROGRAMA=$PREFIJO/lib/folimatic/folimatic
[ -x "$PROGRAMA" ] || falla "the program is not installed in lib/folimatic"
[ -L "$PREFIJO/bin/folimatic" ] || falla "bin/folimatic is not a link"
[ "$(readlink -f "$PREFIJO/bin/folimatic")" = "$(readlink -f "$PROGRAMA")" ] ||
    falla "bin/folimatic does not lead to the program"
[ -x "$PREFIJO/lib/folimatic/folimatic-decode" ] || falla "the picture decoder is not beside the program"
for f in "Ayuda de Folimatic.pdf" Folimatic_en_hlp.pdf THIRD_PARTY_NOTICES.txt; do
    [ -s "$PREFIJO/lib/folimatic/$f" ] || falla "$f is not beside the program"
done

ESCRITORIO=$PREFIJO/share/applications/folimatic.desktop
[ -f "$ESCRITORIO" ] || falla "no desktop entry"
desktop-file-validate "$ESCRITORIO" || falla "the desktop entry is not valid"
[ -f "$PREFIJO/share/icons/hicolor/scalable/apps/folimatic.svg" ] || falla "no scalable icon"
[ -f "$PREFIJO/share/icons/hicolor/128x128/apps/folimatic.png" ] || falla "no 128 px icon"

# The MIME type: build the caches the way the desktop does, then read them as
# file managers do (the glob database and the desktop entries' MIME cache).
update-mime-database "$PREFIJO/share/mime" >/dev/null 2>&1 || falla "update-mime-database failed"
update-desktop-database "$PREFIJO/share/applications" >/dev/null 2>&1 ||
    falla "update-desktop-database failed"
grep -qx '50:application/x-folimatic-project:\*\.fmc' "$PREFIJO/share/mime/globs2" ||
    falla "*.fmc is not registered as application/x-folimatic-project"
grep -q '^application/x-folimatic-project$' "$PREFIJO/share/mime/types" ||
    falla "the MIME type is not known"
grep -qx 'application/x-folimatic-project=folimatic.desktop;' \
    "$PREFIJO/share/applications/mimeinfo.cache" ||
    falla "project files are not opened with folimatic.desktop"
echo "installed and registered in $PREFIJO"

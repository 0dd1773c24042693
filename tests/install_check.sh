#!/usr/bin/env bash
# Installs the build into a temporary root and builds the Debian package; checks what a desktop
# and apt need of them. Arguments: the build folder and the project's version.
set -euo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
root=$work/root/usr
test -x "$root/bin/korvela"
desktop-file-validate "$root/share/applications/example.korvela.Korvela.desktop"
appstreamcli validate --no-net "$root/share/metainfo/example.korvela.Korvela.metainfo.xml"
file "$root/share/icons/hicolor/32x32/apps/korvela.png" | grep -q '32 x 32'
# The metainfo keeps its own release list; its newest release is the version this build carries.
newest=$(grep -o '<release [^>]*>' "$root/share/metainfo/example.korvela.Korvela.metainfo.xml" |
    sed -n 's/.* version="\([^"]*\)".*/\1/p' | sort -V | tail -n 1)
[ "$newest" = "$version" ] || { echo "metainfo's newest release is '$newest', the project's version $version" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/korvela_*.deb)
contents=$(dpkg-deb -c "$deb")
for path in usr/bin/korvela usr/share/applications/example.korvela.Korvela.desktop \
    usr/share/metainfo/example.korvela.Korvela.metainfo.xml usr/share/icons/hicolor/32x32/apps/korvela.png; do
    grep -q "\./$path\$" <<<"$contents" || { echo "package lacks $path" >&2; exit 1; }
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in chromium chromium-l10n libqt6widgets6 libqt6network6 qt6-qpa-plugins python3-jieba qt6-translations-l10n; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || { echo "Depends lacks $package: $depends" >&2; exit 1; }
done
# The browser is chromium, a program apart: no engine library is linked or depended on.
if grep -Eq "webengine" <<<"$depends"; then
    echo "Depends still names Qt WebEngine: $depends" >&2
    exit 1
fi
# The workbook library's package carries its soname, which differs between Debian releases.
grep -Eq "(^|, )libxlsxwriter[0-9]+( |,|$)" <<<"$depends" || { echo "Depends lacks libxlsxwriter: $depends" >&2; exit 1; }
echo "installed tree and package checked: $(basename "$deb")"

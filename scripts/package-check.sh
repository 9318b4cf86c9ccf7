#!/usr/bin/env bash
# Checks what the build in BUILD (default build/, built already) installs and packages:
# builds the .deb with CPack and checks it with lintian (errors fail; warnings are only
# printed), runs the converter and the viewer from the unpacked package, installs with
# `cmake --install` into a scratch folder and validates the desktop entry, the AppStream
# metadata and the file types there, and checks that both trees hold exactly the files
# expected. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash scripts/deps.sh

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package-check: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
app_id=io.github.kadrograf.Kadrograf

# Every file a tree holds, relative to its root, sorted. The packaged and the installed
# tree hold the same files: the Debian files are installed too.
expected_files() {
  printf '%s\n' \
    usr/bin/kadrograf \
    usr/bin/kadrograf-cli \
    "usr/share/applications/$app_id.desktop" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "usr/share/metainfo/$app_id.metainfo.xml" \
    usr/share/mime/packages/kadrograf.xml \
    usr/share/man/man1/kadrograf.1.gz \
    usr/share/man/man1/kadrograf-cli.1.gz \
    usr/share/doc/kadrograf/copyright \
    usr/share/doc/kadrograf/changelog.gz | sort
}
check_tree() {  # ROOT WHAT
  local found
  found=$(cd "$1" && find . ! -type d | sed 's|^\./||' | sort)
  if [ "$found" != "$(expected_files)" ]; then
    echo "package-check: $2 differs from the expected files (< expected, > found):" >&2
    diff <(expected_files) <(echo "$found") >&2 || true
    exit 1
  fi
}

# Runs PROGRAM --version with no display to be had: the viewer must answer without one.
check_version() {  # PROGRAM NAME
  local out
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$1" --version) || fail "$1 --version failed"
  [ "$out" = "$2 $version" ] || fail "$1 --version printed \"$out\", not \"$2 $version\""
}

# ---- the .deb ----
(cd "$build" && cpack -G DEB -B "$scratch/deb" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb="$scratch/deb/kadrograf_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "cpack made no $(basename "$deb")"
status=0
report=$(lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1) || status=$?
report=$(grep -v 'running with root privileges' <<<"$report" || true)
echo "lintian $(basename "$deb"): ${report:-no errors, no warnings}"
[ "$status" -eq 0 ] || fail "lintian found errors"

dpkg-deb -x "$deb" "$scratch/deb-root"
check_tree "$scratch/deb-root" "the .deb"
check_version "$scratch/deb-root/usr/bin/kadrograf-cli" kadrograf-cli
check_version "$scratch/deb-root/usr/bin/kadrograf" kadrograf
"$scratch/deb-root/usr/bin/kadrograf-cli" --help | grep -q '^Usage: kadrograf-cli' || fail "kadrograf-cli --help"

# ---- cmake --install ----
root="$scratch/install"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
check_tree "$root" "the installed tree"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml"

# The package's release notes say the build's version.
metainfo_version=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$root/usr/share/metainfo/$app_id.metainfo.xml" | head -1)
[ "$metainfo_version" = "$version" ] || fail "the AppStream metadata's newest release is $metainfo_version, not $version"
changelog_version=$(zcat "$root/usr/share/doc/kadrograf/changelog.gz" | dpkg-parsechangelog -l - -S Version)
[ "$changelog_version" = "$version" ] || fail "the changelog's newest entry is $changelog_version, not $version"

# The file types: the database builds without a complaint, and files are known by name
# and, under names that say nothing, by their first bytes; chitin.key wins over the
# *.key of the system's own types.
mime="$scratch/mime"
mkdir -p "$mime/mime/packages" "$scratch/files" "$scratch/home"
cp "$root/usr/share/mime/packages/kadrograf.xml" "$mime/mime/packages/"
complaints=$(XDG_DATA_HOME="$scratch/home" XDG_DATA_DIRS="$mime" update-mime-database "$mime/mime" 2>&1)
[ -z "$complaints" ] || fail "update-mime-database: $complaints"
# NAME, first bytes (_ for a space), our type or - for none of ours.
while read -r name bytes type; do
  printf '%s' "${bytes//_/ }" >"$scratch/files/$name"
  got=$(XDG_DATA_HOME="$scratch/home" XDG_DATA_DIRS="$mime:/usr/share" \
        gio info -a standard::content-type "$scratch/files/$name" | sed -n 's/.*standard::content-type: //p')
  if [ "$type" = - ]; then
    [[ "$got" != application/x-kadrograf-* ]] || fail "$name (\"$bytes\") is taken for $got"
  else
    [ "$got" = "application/x-kadrograf-$type" ] || fail "$name (\"$bytes\") is $got, not application/x-kadrograf-$type"
  fi
done <<'EOF'
hero.bam    xxxxxxxx  bam
valley.MOS  xxxxxxxx  mos
AREA.BIF    xxxxxxxx  bif
area.cbf    xxxxxxxx  bif
CHITIN.KEY  xxxxxxxx  key
no-space    BAMV1___  -
notes.key   xxxxxxxx  -
sig-bam     BAM_V1__  bam
sig-bamc    BAMCV1__  bam
sig-mos     MOS_V1__  mos
sig-mosc    MOSCV1__  mos
sig-biff    BIFFV1__  bif
sig-bifc    BIFCV1.0  bif
sig-bif     BIF_V1.0  bif
sig-key     KEY_V1__  key
EOF

echo "Package checks passed: $(basename "$deb")."

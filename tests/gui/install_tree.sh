#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree a desktop expects, or (with --validate) runs
# the desktop's own validators on it. Needs no network and no desktop session.
# Usage: install_tree.sh CMAKE BUILD_DIR SOURCE_DIR DATAFILE_PROBE [--validate]
set -euo pipefail
cmake=$1 build=$2 source=$3 probe=$4 mode=${5:-}
id=org.morvel.Morvel
prefix=$(realpath "$(mktemp -d)") # the program sees its folder with links resolved
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

if [ "$mode" = --validate ]; then
    missing=()
    command -v desktop-file-validate >/dev/null || missing+=(desktop-file-utils)
    command -v appstreamcli >/dev/null || missing+=(appstream)
    if [ ${#missing[@]} -gt 0 ]; then
        echo "SKIP: validators not installed (Debian packages: ${missing[*]}; scripts/deps test installs them)"
        exit 77
    fi
    desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
    appstreamcli validate --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
    # The whole tree: metainfo, its desktop file and the icons it names, as a software centre would see them.
    appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"
    exit $((failures > 0))
fi

# The files, where a desktop looks for them.
[ -x "$prefix/bin/morvel" ] || fail "bin/morvel is missing or not executable"
for f in "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$id.svg" "share/icons/hicolor/48x48/apps/$id.png"; do
    [ -s "$prefix/$f" ] || fail "$f is missing"
done

# Every PNG icon is as big as the folder it sits in says.
for png in "$prefix"/share/icons/hicolor/*x*/apps/$id.png; do
    folder=$(basename "$(dirname "$(dirname "$png")")")
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "${w}x${h}" = "$folder" ] || fail "$folder icon is ${w}x${h}"
done

# The menu entry starts the installed program and names an installed icon.
desktop="$prefix/share/applications/$id.desktop"
exec_cmd=$(sed -n 's/^Exec=//p' "$desktop")
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$prefix/bin/${exec_cmd%% *}" ] || fail "Exec=$exec_cmd is not a program in bin"
[ "$icon" = "$id" ] || fail "Icon=$icon is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo does not launch $id.desktop"

# The installed program finds its help text in share/morvel. The lookup is tried from bin/ by a probe built
# on the same code; before the help text is part of the tree, a placeholder stands in for it.
help="$prefix/share/morvel/Morvel.rtf"
if [ -f "$source/res/Morvel.rtf" ]; then
    [ -f "$help" ] || fail "share/morvel/Morvel.rtf is not installed"
else
    echo "note: res/Morvel.rtf is not in this tree; a placeholder stands in for the help text"
    mkdir -p "$(dirname "$help")" && printf '{\\rtf1 placeholder}' >"$help"
fi
cp "$probe" "$prefix/bin/datafile_probe"
found=$("$prefix/bin/datafile_probe" Morvel.rtf)
[ "$found" = "$help" ] || fail "the installed program looks for its help text at $found, not $help"

exit $((failures > 0))

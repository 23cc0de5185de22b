#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree a desktop expects, or (with --validate) runs
# the desktop's own validators on it, and the MIME and desktop databases built from it. Needs no network and no
# desktop session.
# Usage: install_tree.sh CMAKE BUILD_DIR SOURCE_DIR DATAFILE_PROBE [--validate]
set -euo pipefail
cmake=$1 build=$2 source=$3 probe=$4 mode=${5:-}
id=org.morvel.Morvel
prefix=$(realpath "$(mktemp -d)") # the program sees its folder with links resolved
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

mime_xml="$prefix/share/mime/packages/$id.xml"
desktop="$prefix/share/applications/$id.desktop"
# The type the MIME package defines, which the menu entry must name.
zak_type=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime_xml" 2>/dev/null || true)

if [ "$mode" = --validate ]; then
    # Every tool is installed by scripts/deps test; a missing one fails rather than skips, so no check is lost.
    missing=()
    for tool in desktop-file-validate:desktop-file-utils appstreamcli:appstream update-mime-database:shared-mime-info \
        update-desktop-database:desktop-file-utils xdg-mime:xdg-utils mimetype:libfile-mimeinfo-perl man:man-db; do
        command -v "${tool%%:*}" >/dev/null || missing+=("${tool#*:}")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "FAIL: validators not installed (Debian packages: ${missing[*]}; scripts/deps test installs them)" >&2
        exit 1
    fi
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
    # Thunar's "Send To" entries are desktop files; the other file managers' actions are checked in the layout run.
    for f in "$prefix"/share/Thunar/sendto/*.desktop; do
        desktop-file-validate "$f" || fail "desktop-file-validate ${f#"$prefix"/}"
    done
    # Every manual page renders, as lintian renders it, without a warning from man or groff.
    for page in "$prefix"/share/man/{,pl/}man1/*.1.gz; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) ||
            fail "man cannot render ${page#"$prefix"/}"
        [ -z "$warnings" ] || fail "man warns about ${page#"$prefix"/}: $warnings"
    done
    appstreamcli validate --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
    # The whole tree: metainfo, its desktop file and the icons it names, as a software centre would see them.
    appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"

    # The MIME type as a desktop sees it once the package's triggers ran: the databases built from the
    # installed tree only, and a file's type and its program asked the way a desktop's helpers ask.
    [ -n "$zak_type" ] || fail "no MIME type in share/mime/packages/$id.xml"
    home="$prefix/home"
    mkdir -p "$home"
    in_tree=(env -i PATH="$PATH" HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_DATA_DIRS="$prefix/share"
        XDG_CONFIG_HOME="$home/.config" XDG_CONFIG_DIRS="$home/.config")
    "${in_tree[@]}" update-mime-database "$prefix/share/mime" || fail "update-mime-database refuses $id.xml"
    "${in_tree[@]}" update-desktop-database "$prefix/share/applications" || fail "update-desktop-database"
    head -c 64 /dev/urandom >"$home/Raport.txt.zak"
    head -c 64 /dev/urandom >"$home/STARY.ZAK" # written on Windows: the glob ignores case
    printf 'notatki\n' >"$home/notatki.txt"
    for f in Raport.txt.zak STARY.ZAK; do
        got=$(cd "$home" && "${in_tree[@]}" xdg-mime query filetype "$f") || true
        [ "$got" = "$zak_type" ] || fail "xdg-mime gives $f the type [$got], not $zak_type"
    done
    got=$(cd "$home" && "${in_tree[@]}" xdg-mime query filetype notatki.txt) || true
    [ "$got" != "$zak_type" ] || fail "xdg-mime gives notatki.txt the type $zak_type too"
    got=$("${in_tree[@]}" xdg-mime query default "$zak_type") || true
    [ "$got" = "$id.desktop" ] || fail "xdg-mime opens $zak_type with [$got], not $id.desktop"
    exit $((failures > 0))
fi

# The files, where a desktop looks for them.
[ -x "$prefix/bin/morvel" ] || fail "bin/morvel is missing or not executable"
for f in "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" "share/mime/packages/$id.xml" \
    "share/icons/hicolor/scalable/apps/$id.svg" "share/icons/hicolor/48x48/apps/$id.png"; do
    [ -s "$prefix/$f" ] || fail "$f is missing"
done

# Each program has its manual page in English and Polish, and the package its copyright and changelog, all
# compressed as Debian wants them (gzip -9n: no file name, no time stamp, so two builds give the same bytes).
for f in share/man/man1/morvel.1.gz share/man/man1/morvel-zak.1.gz share/man/pl/man1/morvel.1.gz \
    share/man/pl/man1/morvel-zak.1.gz share/doc/morvel/changelog.Debian.gz; do
    if ! gzip -t "$prefix/$f" 2>/dev/null; then
        fail "$f is missing or not gzip"
        continue
    fi
    read -r flags t1 t2 t3 t4 < <(od -An -tu1 -j3 -N5 "$prefix/$f") # the header's flags and time stamp
    [ $((flags & 8)) -eq 0 ] && [ $((t1 | t2 | t3 | t4)) -eq 0 ] || fail "$f keeps a name or time stamp (not gzip -n)"
done
# The installed pages, metainfo and changelog carry the version CMake wrote in, one version.
version=$(zcat "$prefix/share/doc/morvel/changelog.Debian.gz" 2>/dev/null | sed -n '1s/^morvel (\(.*\)-[0-9]*) .*/\1/p')
[ -n "$version" ] || fail "share/doc/morvel/changelog.Debian.gz does not start with an entry of morvel"
for page in share/man/{,pl/}man1/{morvel,morvel-zak}.1.gz; do
    if ! zcat "$prefix/$page" 2>/dev/null | grep -q "^\.TH .* \"Morvel $version\""; then
        fail "$page does not name Morvel $version"
    fi
done
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo's release is not $version"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$prefix/share/doc/morvel/copyright" 2>/dev/null || fail "share/doc/morvel/copyright is not a DEP-5 file"

# bash completion for morvel-zak, where bash-completion looks: commands, options, ".zak" files for decrypt.
completion="$prefix/share/bash-completion/completions/morvel-zak"
if [ -s "$completion" ]; then
    work=$(mktemp -d -p "$prefix")
    touch "$work/raport.odt" "$work/raport.odt.zak" "$work/STARY.ZAK"
    got=$(cd "$work" && bash -c '
        source "$1"
        compopt() { :; } # outside a real completion
        complete_words() {
            COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMPREPLY=()
            _morvel_zak
            printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd " "
        }
        complete_words morvel-zak ""
        complete_words morvel-zak encrypt --pass
        complete_words morvel-zak -k decrypt ""' _ "$completion")
    want=$(printf '%s\n' "cat decrypt encrypt recover-password rekey" "--password-fd --password-file --password-stdin" "STARY.ZAK raport.odt.zak")
    [ "$got" = "$want" ] || fail "bash completion of morvel-zak gives [$got], not [$want]"
else
    fail "share/bash-completion/completions/morvel-zak is missing"
fi

# Every PNG icon is as big as the folder it sits in says.
for png in "$prefix"/share/icons/hicolor/*x*/apps/$id.png; do
    folder=$(basename "$(dirname "$(dirname "$png")")")
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "${w}x${h}" = "$folder" ] || fail "$folder icon is ${w}x${h}"
done

# The menu entry starts the installed program with the files it is given and names an installed icon.
exec_cmd=$(sed -n 's/^Exec=//p' "$desktop")
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -x "$prefix/bin/${exec_cmd%% *}" ] || fail "Exec=$exec_cmd is not a program in bin"
[ "$icon" = "$id" ] || fail "Icon=$icon is not $id"
[ "${exec_cmd#* }" = "%F" ] || fail "Exec=$exec_cmd does not take the files it is given (%F)"

# ".zak" files have a MIME type of their own, with the program's icon, and the menu entry opens them.
[ -n "$zak_type" ] || fail "share/mime/packages/$id.xml defines no MIME type"
grep -q '<glob pattern="\*\.zak"/>' "$mime_xml" || fail "the MIME type has no glob *.zak"
grep -q "<generic-icon name=\"$id\"/>" "$mime_xml" || fail "the MIME type's icon is not $id"
grep -q '<comment xml:lang="pl">' "$mime_xml" && grep -q '<comment>' "$mime_xml" ||
    fail "the MIME type lacks a Polish or an English comment"
grep -qx "MimeType=\(.*;\)\?$zak_type;.*" "$desktop" || fail "the menu entry does not declare $zak_type"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo does not launch $id.desktop"

# The file managers' actions: each as its file manager reads it, with its label, for the right files, running
# the installed program.
python3 "$source/tests/gui/check_file_actions.py" "$prefix" "$zak_type" || fail "the file managers' actions"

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

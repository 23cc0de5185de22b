#!/bin/sh
# The program's own options on a machine without a display: --help and --version print on stdout and end
# with status 0 before any window; an unknown option prints the usage on stderr and ends with status 2.
set -u
morvel=$1
version=$2
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

for option in --help -h; do
    "$morvel" "$option" >"$out" 2>"$err"; status=$?
    [ "$status" -eq 0 ] || fail "$option: status $status"
    grep -q '^Użycie: morvel' "$out" || fail "$option: no usage on stdout"
    [ -s "$err" ] && fail "$option: wrote on stderr: $(cat "$err")"
done

"$morvel" --version >"$out" 2>"$err"; status=$?
[ "$status" -eq 0 ] || fail "--version: status $status"
[ "$(cat "$out")" = "morvel $version" ] || fail "--version printed: $(cat "$out")"
[ -s "$err" ] && fail "--version: wrote on stderr"

# Qt's own options before ours do not make ours unknown.
"$morvel" -style fusion --version >"$out" 2>"$err"; status=$?
[ "$status" -eq 0 ] && [ "$(cat "$out")" = "morvel $version" ] || fail "-style fusion --version: status $status"

"$morvel" --bogus >"$out" 2>"$err"; status=$?
[ "$status" -eq 2 ] || fail "--bogus: status $status"
[ -s "$out" ] && fail "--bogus: wrote on stdout"
grep -q '„--bogus”' "$err" || fail "--bogus: not named on stderr"
grep -q '^Użycie: morvel' "$err" || fail "--bogus: no usage on stderr"

# After "--" a name that looks like an option is a name: the window would start, and without a display it
# cannot; it must not be taken for --help.
"$morvel" -- --help >"$out" 2>"$err"
grep -q '^Użycie' "$out" && fail "-- --help printed the usage"

exit $failed

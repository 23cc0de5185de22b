#!/usr/bin/env bash
# The built program under a headless Wayland compositor (weston), as on a Wayland desktop: it starts with
# QT_QPA_PLATFORM=wayland, its app id is its desktop file's name, a second start hands a file to it and ends
# with status 0, and a run driven through the accessibility bus (AT-SPI) encrypts the file and decrypts it
# back to its bytes. Exits 77 (skipped) only when the compositor cannot start.
# Usage: wayland_smoke.sh PROGRAM DESKTOP_FILE
set -uo pipefail
program=$(realpath "$1")
app_id=$(basename "$2" .desktop)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
weston_pid='' bus='' app=''
cleanup() {
    for p in $app $weston_pid $bus; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
die() {
    echo "FAIL: $*" >&2
    for log in app second weston; do
        [ -s "$work/$log.log" ] && { echo "--- $log output (end):" >&2; tail -20 "$work/$log.log" >&2; }
    done
    exit 1
}
skip() {
    echo "SKIP: $*"
    exit 77
}
# until SECONDS CONDITION...: true once the condition holds, false after the time.
until_true() {
    local tenths=$(($1 * 10))
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Installed by scripts/deps test: a missing one fails, so that the check is never lost quietly.
for tool in weston dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || die "$tool is missing (scripts/deps test installs it)"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || die "python3-pyatspi is missing (scripts/deps test installs it)"

# Nothing of the caller's desktop: a runtime folder, compositor, session bus, home and settings of our own.
unset DISPLAY WAYLAND_DISPLAY DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -m 700 "$XDG_RUNTIME_DIR" && mkdir -p "$HOME" "$work/files"
export LANG=C.UTF-8

weston --backend=headless-backend.so --socket=wayland-morvel --idle-time=0 --width=1024 --height=768 \
    >"$work/weston.log" 2>&1 &
weston_pid=$!
until_true 20 test -S "$XDG_RUNTIME_DIR/wayland-morvel" || skip "weston could not start: $(tail -3 "$work/weston.log")"
export WAYLAND_DISPLAY=wayland-morvel QT_QPA_PLATFORM=wayland

dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 3>"$work/bus.address" 4>"$work/bus.pid" ||
    die "no D-Bus session bus"
bus=$(cat "$work/bus.pid")
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus.address")
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null 2>&1 || die "no accessibility bus"
step() { /usr/bin/python3 "$here/atspi_window.py" "$@"; }

# 1. It starts under Wayland and names itself with the desktop file's name.
(cd "$work/files" && WAYLAND_DEBUG=client exec "$program") >"$work/app.log" 2>&1 &
app=$!
step wait-window || die "the window did not appear on the accessibility bus"
kill -0 "$app" 2>/dev/null || die "the program ended"
grep -q "xdg_wm_base@[0-9]*\.get_xdg_surface" "$work/app.log" || die "the window is no xdg surface of the compositor"
given=$(sed -n 's/.*xdg_toplevel@[0-9]*\.set_app_id("\([^"]*\)").*/\1/p' "$work/app.log" | sort -u)
[ "$given" = "$app_id" ] || die "the app id is [$given], not [$app_id]"
echo "started under Wayland, app id $given"

# 2. A second start hands its file to the window and ends with status 0; the run encrypts it and decrypts it.
# Counterparts are named from the upper-cased text of an entry: a name in capitals comes back as it was.
printf 'Ala ma kota, a kot ma Alę.\n' >"$work/files/NOTATKA.TXT"
cp "$work/files/NOTATKA.TXT" "$work/original"
hand() {
    (cd "$work/files" && exec timeout 30 "$program" "$1") >"$work/second.log" 2>&1 || die "the second start ended with status $?"
}
hand NOTATKA.TXT
step field-count 1 || die "the handed file did not join the field"
step press Szyfruj || die "no Szyfruj to press"
message=$(step answer-message) || die "no completion message"
echo "encryption: $message"
[ -f "$work/files/NOTATKA.TXT.zak" ] && [ ! -e "$work/files/NOTATKA.TXT" ] || die "no NOTATKA.TXT.zak in place of NOTATKA.TXT: $(ls -a "$work/files")"
step field-count 0 || die "the field was not emptied after the run"
hand NOTATKA.TXT.zak
step field-count 1 || die "the handed .zak file did not join the field"
step press Rozszyfruj || die "no Rozszyfruj to press"
message=$(step answer-message) || die "no completion message"
echo "decryption: $message"
cmp -s "$work/files/NOTATKA.TXT" "$work/original" || die "NOTATKA.TXT did not come back to its bytes"
[ ! -e "$work/files/NOTATKA.TXT.zak" ] || die "NOTATKA.TXT.zak is still there"
echo "a file handed over by a second start went to .zak and back under Wayland"
exit 0

#!/usr/bin/env bash
# The built program as a desktop user meets it: a private Xvfb server with a window manager
# (openbox), keys sent as a keyboard sends them (XTEST, to the focused window), and the window
# read through the accessibility bus (AT-SPI) as a screen reader reads it. Checks that
#   1. Alt+E, Esc, Esc leaves the menu and then the menu bar, and only a third Esc closes the window;
#   2. the lists and the password box have accessible names, and a hidden password is not exposed;
#   3. Caps Lock (the X server's XKB state) is said in the password box's description while it is on.
# (That nothing but the progress window reacts during a run is tested headless, where the run can
# be slowed down without a race.)
# Exits 77 (skipped) when Xvfb, openbox, D-Bus, AT-SPI or pyatspi is missing (scripts/deps test installs them).
# Usage: x11_desktop.sh PROGRAM
set -uo pipefail
# A private X server with a window manager (scripts/x-session), which skips the test when there is none.
[ -n "${X_SESSION_DIR:-}" ] || exec "$(dirname "$0")/../../scripts/x-session" --wm "$0" "$@"
program=$(realpath "$1")
work=$X_SESSION_DIR
app='' bus=''
cleanup() {
    for p in $app $bus; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
}
trap cleanup EXIT
die() {
    echo "FAIL: $*" >&2
    [ -s "$work/app.log" ] && { echo "--- program output:" >&2; cat "$work/app.log" >&2; }
    exit 1
}
skip() {
    echo "SKIP: $*"
    exit 77
}

for tool in xdotool xprop dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || skip "$tool is missing (scripts/deps test installs it)"
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is missing (scripts/deps test installs it)"

mkdir -p "$work/files"
export LANG=pl_PL.UTF-8
# A session bus of our own, for the accessibility bus.
dbus-daemon --session --fork --nopidfile --print-address=3 --print-pid=4 3>"$work/bus.address" 4>"$work/bus.pid" ||
    skip "no D-Bus session bus"
bus=$(cat "$work/bus.pid")
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus.address")
# Accessibility on, as a desktop with a screen reader has it: Qt publishes its windows then.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null 2>&1 || skip "no accessibility bus"

# start: the program in the files folder; sets $app and $main.
start() {
    (cd "$work/files" && exec "$program") >"$work/app.log" 2>&1 &
    app=$!
    main=$(timeout 30 xdotool search --sync --onlyvisible --name '"Morvel"  wer. 1.3' 2>/dev/null | head -1)
    [ -n "$main" ] || die "no main window within 30 s"
    xdotool windowactivate --sync "$main" || die "could not activate the main window"
}
alive() { kill -0 "$app" 2>/dev/null; }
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
# How many of the program's windows show: the main window, and a menu while one is open.
shown() { [ "$(xdotool search --onlyvisible --classname morvel 2>/dev/null | wc -l)" -eq "$1" ]; }

# 1. Esc from a menu, from the menu bar, from the window.
start
xdotool key alt+e
until_true 10 shown 2 || die "Alt+E opened no menu"
xdotool key Escape
until_true 10 shown 1 || die "the first Esc did not close the Edit menu"
alive || die "the first Esc (closing the Edit menu) ended the program"
xdotool key Escape
sleep 0.5 # nothing to wait for: the program is to stay
alive || die "the second Esc (leaving the menu bar) ended the program"
xdotool key Escape
until_true 5 eval '! alive' || die "the third Esc did not close the window"
wait "$app"
status=$?
app=''
[ "$status" -eq 0 ] || die "the program exited with status $status"
echo "menu: Alt+E, Esc, Esc left the program running; the third Esc closed it"

# 2. What a screen reader finds.
start
cat >"$work/atspi.py" <<'PY'
import sys
import pyatspi

def walk(node, out):
    try:
        out.append((node.getRoleName(), node.name or "", node.description or "", node))
        for i in range(node.childCount):
            walk(node.getChildAtIndex(i), out)
    except Exception:
        pass

desktop = pyatspi.Registry.getDesktop(0)
apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
nodes = []
for app in apps:
    if app is not None and app.name == "Morvel":
        walk(app, nodes)
if not nodes:
    sys.exit("the program is not on the accessibility bus")
for role, name, description, node in nodes:
    if role in ("list", "text", "password text", "push button", "radio button", "menu item"):
        print("%s\t%s\t%s" % (role, name, description))
    if role in ("text", "password text") and node.getState().contains(pyatspi.STATE_EDITABLE):
        text = node.queryText()
        print("value\t%s" % text.getText(0, text.characterCount))
PY
xdotool key Tab Tab Tab Tab Tab # from the file list to the password box
xdotool type --delay 20 tajne1
xdotool key Tab Right # to "Hasło widoczne", and the arrow selects "Hasło ukryte"
sleep 0.5
until_true 20 eval '/usr/bin/python3 "$work/atspi.py" >"$work/tree.txt" 2>"$work/atspi.log"' ||
    die "no accessibility tree: $(cat "$work/atspi.log")"
cat "$work/tree.txt"
grep -qP '^list\tWybrany katalog: ' "$work/tree.txt" || die "the file list has no name"
grep -qP '^list\tPole szyfrowania\t2x klik otwiera plik$' "$work/tree.txt" || die "the encryption field has no name"
grep -qP '^(password )?text\tWprowadź hasło' "$work/tree.txt" || die "the password box has no name"
grep -q 'tajne' "$work/tree.txt" && die "the hidden password is exposed"
grep -qP '^(list|text|password text|push button|radio button)\t\t' "$work/tree.txt" && die "a control has no name"
xdotool key Escape
until_true 5 eval '! alive' || die "Esc did not close the window"
wait "$app"
app=''
echo "accessibility: every control named, the hidden password not exposed"

# 3. Caps Lock while the password box has the focus: the X server's own keyboard state (XKB), read by the window,
#    said beside the box and in the box's description, which a screen reader reads.
start
xdotool key Tab Tab Tab Tab Tab Caps_Lock # from the file list to the password box
caps_said() {
    /usr/bin/python3 "$work/atspi.py" >"$work/tree.txt" 2>"$work/atspi.log" &&
        grep -qP '^(password )?text\tWprowadź hasło\t.*Caps Lock jest włączony$' "$work/tree.txt"
}
until_true 10 caps_said || die "Caps Lock on in the password box, and nothing says so: $(cat "$work/tree.txt")"
xdotool key Caps_Lock
until_true 10 eval '! caps_said' || die "Caps Lock off, and the warning stays"
xdotool key Escape
until_true 5 eval '! alive' || die "Esc did not close the window"
wait "$app"
app=''
echo "Caps Lock: said in the password box's description while on, gone when off"

exit 0

#!/usr/bin/env bash
# Starts the built program on a private Xvfb server (no window manager, no desktop session, no network), checks
# the main window's title and size, closes it with Esc and expects exit status 0. Exits 77 (skipped) only when
# Xvfb cannot start.
# Usage: x11_smoke.sh PROGRAM
set -uo pipefail
# A private X server of its own (scripts/x-session), which skips the test when there is none.
[ -n "${X_SESSION_DIR:-}" ] || exec "$(dirname "$0")/../../scripts/x-session" "$0" "$@"
program=$1
title='"Morvel"  wer. 1.3'
client_w=650 client_h=388
work=$X_SESSION_DIR
app=''
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT
die() {
    echo "FAIL: $*" >&2
    [ -s "$work/app.log" ] && { echo "--- program output:" >&2; cat "$work/app.log" >&2; }
    exit 1
}

for tool in xdotool xwininfo xprop; do
    command -v "$tool" >/dev/null || die "$tool is missing (Debian packages xdotool, x11-utils; scripts/deps test)"
done
mkdir -p "$work/cwd"

# start [ENV=VALUE...]: starts the program in an empty folder and sets $app and $wid, the top-level window.
start() {
    (cd "$work/cwd" && exec env "$@" "$program") >"$work/app.log" 2>&1 &
    app=$!
    wid=$(timeout 30 xdotool search --sync --onlyvisible --maxdepth 1 --pid "$app" 2>/dev/null | head -1)
    [ -n "$wid" ] || die "no window of the program appeared within 30 s"
}

# geometry ID: "W H X Y" of a window relative to its parent.
geometry() {
    xwininfo -id "$1" | awk '/Relative upper-left X:/ {x=$NF} /Relative upper-left Y:/ {y=$NF}
                            /^ +Width:/ {w=$NF} /^ +Height:/ {h=$NF} END {print w, h, x, y}'
}

# close KEYS: focuses the window, presses the keys as a keyboard would (XTEST), expects exit 0 within 5 s.
close() {
    xdotool windowfocus --sync "$wid" || die "could not focus the window"
    xdotool key "$1"
    for _ in $(seq 50); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app" 2>/dev/null && die "$1 did not close the program within 5 s"
    wait "$app"
    local status=$?
    app=''
    [ "$status" -eq 0 ] || die "the program exited with status $status after $1"
}

# 1. With every widget a native X window, the menu bar and the client area can be measured: the client area
#    is 650 x 388 right below the menu bar, which spans the window's width.
start QT_USE_NATIVE_WINDOWS=1
read -r w h _ _ < <(geometry "$wid")
menu_h=$((h - client_h))
children=$(xwininfo -children -id "$wid" |
    sed -nE 's/^ +0x[0-9a-f]+ .* ([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+) +\+-?[0-9]+\+-?[0-9]+$/\1x\2+\3+\4/p')
grep -qx "${client_w}x${client_h}+0+${menu_h}" <<<"$children" ||
    die "no ${client_w}x${client_h} client area below a ${menu_h}-pixel menu bar; children: $(echo $children)"
grep -qx "${w}x${menu_h}+0+0" <<<"$children" || die "no menu bar ${w}x${menu_h} at the top; children: $(echo $children)"
[ "$menu_h" -gt 0 ] || die "the window is ${w}x${h}: no room for the menu bar"
close shift+Escape # Esc closes whatever modifier is held
echo "client area ${client_w}x${client_h} below a menu bar of ${menu_h} pixels"

# 2. As users run it: the title, the whole window 650 x (388 + menu bar), not resizable, Esc closes it. Its
#    session bus cannot be reached (step 1 had none at all): the window starts on its own all the same.
start DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
name=$(xdotool getwindowname "$wid")
[ "$name" = "$title" ] || die "the title is [$name], not [$title]"
net_name=$(xprop -id "$wid" _NET_WM_NAME)
[ "$net_name" = "_NET_WM_NAME(UTF8_STRING) = \"\\\"Morvel\\\"  wer. 1.3\"" ] || die "the desktop's title is $net_name"
read -r w h _ _ < <(geometry "$wid")
[ "$w" -eq "$client_w" ] && [ "$h" -eq $((client_h + menu_h)) ] ||
    die "the window is ${w}x${h}, not ${client_w}x$((client_h + menu_h)) (client area and menu bar)"
hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
grep -q "minimum size: $w by $h" <<<"$hints" && grep -q "maximum size: $w by $h" <<<"$hints" ||
    die "the window can be resized: $hints"
close Escape
echo "\"$name\": ${w}x${h}, closed by Esc with status 0"

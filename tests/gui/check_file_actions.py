#!/usr/bin/python3
# Checks the file managers' actions installed under PREFIX: each file reads as its file manager reads it, says
# "Zaszyfruj w programie Morvel…" or "Rozszyfruj w programie Morvel…" (the latter for ZAK_TYPE files only), and
# runs the installed program with the chosen files as names. Prints one line per fault; exits 1 when there is one.
# Usage: check_file_actions.py PREFIX ZAK_TYPE
import configparser
import os
import shlex
import sys

prefix, zak_type = sys.argv[1], sys.argv[2]
share = os.path.join(prefix, "share")
app_id = "org.morvel.Morvel"
labels = {"zaszyfruj": "Zaszyfruj w programie Morvel…", "rozszyfruj": "Rozszyfruj w programie Morvel…"}
faults = []


def fault(path, text):
    faults.append("%s: %s" % (os.path.relpath(path, prefix), text))


def read(path):
    parser = configparser.ConfigParser(interpolation=None, strict=True, delimiters=("=",), comment_prefixes=("#",))
    parser.optionxform = str  # keys are case-sensitive
    try:
        with open(path, encoding="utf-8") as f:
            parser.read_file(f)
    except (OSError, configparser.Error, UnicodeDecodeError) as e:
        fault(path, "cannot be read: %s" % e)
        return None
    return parser


def check_exec(path, command):
    # The installed program, the names after "--", as one list (%F): never a shell command line.
    words = shlex.split(command or "")
    if not words or not os.access(os.path.join(prefix, "bin", words[0]), os.X_OK):
        fault(path, "Exec=%s does not name a program installed in bin" % command)
    elif words[1:] != ["--", "%F"]:
        fault(path, "Exec=%s does not hand over the chosen files as names (-- %%F)" % command)


def check_types(path, action, value, everything):
    types = [t for t in (value or "").split(";") if t]
    want = [zak_type] if action == "rozszyfruj" else everything
    if types != want:
        fault(path, "offered for %s, not for %s" % (types or "everything", want or "every file"))


def expect(path, group, key, want, parser):
    got = parser.get(group, key, fallback=None)
    if got != want:
        fault(path, "[%s] %s=%s, not %s" % (group, key, got, want))


for action, label in labels.items():
    # Dolphin's service menu.
    path = os.path.join(share, "kio/servicemenus/%s.%s.desktop" % (app_id, action))
    p = read(path)
    if p:
        expect(path, "Desktop Entry", "Type", "Service", p)
        if "KonqPopupMenu/Plugin" not in p.get("Desktop Entry", "X-KDE-ServiceTypes", fallback="").split(","):
            fault(path, "is no context-menu plugin (X-KDE-ServiceTypes)")
        check_types(path, action, p.get("Desktop Entry", "MimeType", fallback=None), ["all/allfiles"])
        groups = [g for g in p.get("Desktop Entry", "Actions", fallback="").split(";") if g]
        if len(groups) != 1 or not p.has_section("Desktop Action " + groups[0]):
            fault(path, "Actions=%s names no [Desktop Action] group" % groups)
        else:
            expect(path, "Desktop Action " + groups[0], "Name", label, p)
            check_exec(path, p.get("Desktop Action " + groups[0], "Exec", fallback=None))

    # The freedesktop file-manager actions (pcmanfm-qt, PCManFM, Caja).
    path = os.path.join(share, "file-manager/actions/%s.%s.desktop" % (app_id, action))
    p = read(path)
    if p:
        expect(path, "Desktop Entry", "Type", "Action", p)
        expect(path, "Desktop Entry", "Name", label, p)
        profiles = [g for g in p.get("Desktop Entry", "Profiles", fallback="").split(";") if g]
        if not profiles or not all(p.has_section("X-Action-Profile " + g) for g in profiles):
            fault(path, "Profiles=%s names no [X-Action-Profile] group" % profiles)
        for g in profiles:
            group = "X-Action-Profile " + g
            if p.has_section(group):
                check_exec(path, p.get(group, "Exec", fallback=None))
                check_types(path, action, p.get(group, "MimeTypes", fallback=None), ["all/allfiles"])
                expect(path, group, "SelectionCount", ">0", p)

    # Nemo's action.
    path = os.path.join(share, "nemo/actions/%s.%s.nemo_action" % (app_id, action))
    p = read(path)
    if p:
        expect(path, "Nemo Action", "Active", "true", p)
        expect(path, "Nemo Action", "Name", label, p)
        expect(path, "Nemo Action", "Selection", "notnone", p)
        expect(path, "Nemo Action", "Extensions", "zak;" if action == "rozszyfruj" else "nodirs;", p)
        check_exec(path, p.get("Nemo Action", "Exec", fallback=None))

    # Thunar's "Send To" entry (desktop-file-validate checks its format in the validating run).
    path = os.path.join(share, "Thunar/sendto/%s.%s.desktop" % (app_id, action))
    p = read(path)
    if p:
        expect(path, "Desktop Entry", "Type", "Application", p)
        expect(path, "Desktop Entry", "Name", label, p)
        check_exec(path, p.get("Desktop Entry", "Exec", fallback=None))
        check_types(path, action, p.get("Desktop Entry", "MimeType", fallback=None), [])

# Nautilus: the extension compiles, offers both labels and runs the installed program.
path = os.path.join(share, "nautilus-python/extensions/morvel.py")
try:
    with open(path, encoding="utf-8") as f:
        text = f.read()
    compile(text, path, "exec")
    for label in labels.values():
        if '"%s"' % label not in text:
            fault(path, "does not offer %s" % label)
    if 'PROGRAM = "morvel"' not in text or not os.access(os.path.join(prefix, "bin", "morvel"), os.X_OK):
        fault(path, "does not run the installed program")
except (OSError, SyntaxError, ValueError) as e:
    fault(path, "does not compile: %s" % e)

for line in faults:
    print("FAIL: " + line, file=sys.stderr)
sys.exit(1 if faults else 0)

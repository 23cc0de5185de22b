# Nautilus (GNOME): "Zaszyfruj w programie Morvel…" in the context menu of files, and "Rozszyfruj w programie
# Morvel…" when every chosen file is a .zak file; both hand the chosen files to Morvel's window. Nautilus scripts
# are per user only; a nautilus-python extension (Debian package python3-nautilus) can be installed for all.
import subprocess

from gi.repository import GObject, Nautilus

PROGRAM = "morvel"


def local_paths(files):
    """The chosen files' paths, or nothing when one is a folder or not a local file."""
    paths = []
    for chosen in files:
        location = chosen.get_location()
        path = location.get_path() if location is not None else None
        if chosen.is_directory() or path is None:
            return []
        paths.append(path)
    return paths


def hand_to_morvel(paths):
    # The names go as arguments after "--", never through a shell: any name stays a name.
    subprocess.Popen([PROGRAM, "--", *paths], stdin=subprocess.DEVNULL, start_new_session=True)


class MorvelMenu(GObject.GObject, Nautilus.MenuProvider):
    def get_file_items(self, *args):
        # nautilus-python 4 passes (files); older versions (window, files).
        paths = local_paths(args[-1])
        if not paths:
            return []
        items = []
        labels = [("zaszyfruj", "Zaszyfruj w programie Morvel…")]
        if all(path.lower().endswith(".zak") for path in paths):
            labels.append(("rozszyfruj", "Rozszyfruj w programie Morvel…"))
        for name, label in labels:
            item = Nautilus.MenuItem(name="Morvel::" + name, label=label, tip=label, icon="org.morvel.Morvel")
            item.connect("activate", lambda _item, chosen=paths: hand_to_morvel(chosen))
            items.append(item)
        return items

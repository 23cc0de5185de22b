#!/usr/bin/env python3
"""Draws the button glyphs and the program icon as PNG files, and the icon as SVG (no libraries needed)."""
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent


def png(path, pixels):
    h, w = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in pixels)

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    path.write_bytes(data)


def canvas(n):
    return [[(0, 0, 0, 0) for _ in range(n)] for _ in range(n)]


def rect(c, x0, y0, x1, y1, col):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            c[y][x] = col


def line(c, x0, y0, x1, y1, col, width=1):
    steps = max(abs(x1 - x0), abs(y1 - y0)) or 1
    for i in range(steps + 1):
        x = round(x0 + (x1 - x0) * i / steps)
        y = round(y0 + (y1 - y0) * i / steps)
        rect(c, max(x - width // 2, 0), max(y - width // 2, 0), min(x + (width - 1) // 2, len(c) - 1),
             min(y + (width - 1) // 2, len(c) - 1), col)


def padlock(n, body, shackle, open_=False):
    c = canvas(n)
    s = n / 16
    bx0, by0, bx1, by1 = int(3 * s), int(7 * s), int(12 * s), int(14 * s)
    rect(c, bx0, by0, bx1, by1, body)
    lx = int(5 * s) + (int(3 * s) if open_ else 0)
    rx = int(10 * s) + (int(3 * s) if open_ else 0)
    top = int(2 * s)
    w = max(1, int(s * 1.5))
    line(c, lx, top, rx, top, shackle, w)
    line(c, rx, top, rx, by0 - 1 if not open_ else int(5 * s), shackle, w)
    if not open_:
        line(c, lx, top, lx, by0 - 1, shackle, w)
    else:
        line(c, lx, top, lx, int(4 * s), shackle, w)
    rect(c, int(7 * s), int(9 * s), int(8 * s), int(12 * s), (40, 40, 40, 255))
    return c


def padlock_svg(path, body, shackle):
    """The closed padlock of padlock() on its 16-unit grid, as a scalable picture for the desktop's icon theme."""
    def hexcol(c):
        return "#%02x%02x%02x" % c[:3]

    path.write_text(
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 16 16">\n'
        '  <title>Morvel</title>\n'
        # The shackle as one filled outline: renderers agree on fills more than on strokes.
        f'  <path d="M 4.75 7 L 4.75 2 L 11.25 2 L 11.25 7 L 9.75 7 L 9.75 3.5 L 6.25 3.5 L 6.25 7 Z" '
        f'fill="{hexcol(shackle)}" stroke="none"/>\n'
        f'  <rect x="3" y="7" width="10" height="8" fill="{hexcol(body)}" stroke="none"/>\n'
        '  <rect x="7" y="9" width="2" height="4" fill="#282828" stroke="none"/>\n'
        '</svg>\n')


def grey(c):
    return [[(150, 150, 150, p[3]) if p[3] else p for p in row] for row in c]


def main():
    gold, steel = (214, 160, 32, 255), (90, 90, 110, 255)
    red, green, navy = (200, 30, 30, 255), (30, 140, 50, 255), (0, 0, 128, 255)
    enc = padlock(16, gold, steel)
    dec = padlock(16, gold, steel, open_=True)
    png(HERE / "glyphs/encrypt.png", enc)
    png(HERE / "glyphs/encrypt-disabled.png", grey(enc))
    png(HERE / "glyphs/decrypt.png", dec)
    png(HERE / "glyphs/decrypt-disabled.png", grey(dec))

    clear = canvas(16)
    line(clear, 3, 3, 12, 12, red, 2)
    line(clear, 12, 3, 3, 12, red, 2)
    png(HERE / "glyphs/clear.png", clear)

    addall = canvas(16)
    for off in (0, 6):
        line(addall, 2 + off, 3, 7 + off, 8, green, 2)
        line(addall, 7 + off, 8, 2 + off, 13, green, 2)
    png(HERE / "glyphs/addall.png", addall)

    recall = canvas(16)
    line(recall, 3, 8, 13, 8, navy, 2)
    line(recall, 3, 8, 7, 4, navy, 2)
    line(recall, 3, 8, 7, 12, navy, 2)
    png(HERE / "glyphs/recall.png", recall)

    # 32 and 48 are the window's; all of them go to the hicolor icon theme when installed.
    for size in (16, 24, 32, 48, 64, 128, 256):
        icon = padlock(size, gold, steel)
        png(HERE / f"morvel-{size}.png", icon)
    padlock_svg(HERE / "morvel.svg", gold, steel)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the generated part of the password check's evaluation corpus into a folder.

The installed files of a Debian machine are mostly C headers, compressed changelogs, PNG icons and
libraries. This adds the kinds users keep and the machine lacks, built from real material where it
can: text in many languages and both encodings from the installed translations (.mo files), CSV,
JSON, XML, logs and awkward texts; archives and documents made with the standard library; images
converted from installed icons by ImageMagick when it is there; audio containers built by hand.

Usage: password_corpus.py FOLDER  (the same files every time; tools that are missing are skipped)
"""

import bz2
import glob
import gzip
import io
import json
import lzma
import os
import random
import shutil
import sqlite3
import struct
import subprocess
import sys
import tarfile
import wave
import zipfile
import zlib

rnd = random.Random(24)
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
count = 0


def write(name, data):
    global count
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
    count += 1


def size():
    """A file size between 256 bytes and 64 KiB, small sizes as common as large ones."""
    return int(256 * 2 ** rnd.uniform(0, 8))


def mo_strings(path):
    data = open(path, 'rb').read()
    if len(data) < 28:
        return []
    e = '<' if struct.unpack('<I', data[:4])[0] == 0x950412de else '>'
    n, _, t = struct.unpack(e + '3I', data[8:20])
    found = []
    for i in range(1, n):
        length, offset = struct.unpack(e + '2I', data[t + 8 * i:t + 8 * i + 8])
        for part in data[offset:offset + length].split(b'\0'):
            try:
                found.append(part.decode('utf-8'))
            except UnicodeDecodeError:
                pass
    return [s for s in found if s.strip()]


def language(code):
    strings = []
    for path in sorted(glob.glob('/usr/share/locale/%s/LC_MESSAGES/*.mo' % code)):
        strings += mo_strings(path)
    return strings


def prose(strings, n):
    """About n characters of consecutive translated messages, one paragraph per message."""
    if not strings:
        return ''
    start = rnd.randrange(len(strings))
    parts, total = [], 0
    while total < n:
        s = strings[start % len(strings)]
        start += 1
        parts.append(s)
        total += len(s) + 1
    return '\n'.join(parts)[:n]


# --- Text in many languages and both encodings ------------------------------------------------
languages = {code: language(code) for code in ['pl', 'cs', 'de', 'fr', 'ru', 'el', 'zh_CN', 'ja', 'uk', 'hu', 'sk']}
for code, strings in languages.items():
    for i in range(12):
        text = prose(strings, size())
        if text:
            write('%s-%d.txt' % (code, i), text.encode('utf-8'))
for code in ['pl', 'cs', 'hu', 'sk']:  # Central European languages, as Windows-1250
    for i in range(12):
        text = prose(languages[code], size())
        write('%s-cp1250-%d.txt' % (code, i), text.encode('cp1250', 'replace'))
pl = languages['pl']
for i in range(8):
    write('notatki-%d.md' % i, ('# Notatki\n\n' + prose(pl, size())).encode('utf-8'))
    write('LIST-%d.TXT' % i, prose(pl, size()).replace('\n', '\r\n').encode('cp1250', 'replace'))

# Awkward texts: all capitals, Windows line ends, a byte order mark, tables of fixed width,
# numbers only, base64, hex dumps, logs, UTF-16 (which is not judged as text).
english = language('en_GB') or language('en@quot')
for i in range(6):
    write('CAPS-%d.txt' % i, prose(english, size()).upper().encode('utf-8'))
    write('crlf-%d.txt' % i, prose(english, size()).replace('\n', '\r\n').encode('utf-8'))
    write('bom-%d.txt' % i, b'\xef\xbb\xbf' + prose(pl, size()).encode('utf-8'))
    rows = ['%8.3f %8.3f %5d\n' % (rnd.uniform(-99, 99), rnd.uniform(0, 999), rnd.randrange(99999))
            for _ in range(size() // 24)]
    write('table-%d.txt' % i, ''.join(rows).encode())
    numbers = ''.join('%d,%d,%.2f\n' % (rnd.randrange(1000), rnd.randrange(100000), rnd.uniform(0, 100))
                      for _ in range(size() // 16))
    write('numbers-%d.csv' % i, numbers.encode())
    import base64
    blob = base64.encodebytes(rnd.randbytes(size() * 3 // 4))
    write('key-%d.txt' % i, blob)
    data = rnd.randbytes(size() // 4)
    dump = ''.join('%08x  %s\n' % (o, ' '.join('%02x' % b for b in data[o:o + 16])) for o in range(0, len(data), 16))
    write('dump-%d.txt' % i, dump.encode())
    log = ''.join('2024-03-%02d %02d:%02d:%02d INFO [worker-%d] %s\n' % (
        rnd.randrange(1, 29), rnd.randrange(24), rnd.randrange(60), rnd.randrange(60), rnd.randrange(8),
        rnd.choice(english)[:60].replace('\n', ' ')) for _ in range(size() // 80 + 4))
    write('server-%d.log' % i, log.encode())
    write('utf16-%d.txt' % i, prose(pl, size() // 2).encode('utf-16'))

# Data files.
names = ['Zażółć', 'Gęślą', 'Jaźń', 'Łódź', 'Kraków', 'Świętokrzyskie', 'Paweł', 'Małgorzata', 'Żaneta']
for i in range(8):
    rows = ['id;imię;miasto;kwota'] + ['%d;%s;%s;%.2f' % (n, rnd.choice(names), rnd.choice(names), rnd.uniform(0, 9999))
                                       for n in range(size() // 30)]
    write('osoby-%d.csv' % i, '\n'.join(rows).encode('utf-8' if i % 2 else 'cp1250'))
    records = [{'id': n, 'name': rnd.choice(names), 'tags': rnd.sample(names, 3), 'value': rnd.random()}
               for n in range(size() // 90 + 1)]
    write('data-%d.json' % i, json.dumps(records, ensure_ascii=False, indent=2).encode())
    write('min-%d.json' % i, json.dumps(records, ensure_ascii=False, separators=(',', ':')).encode())
    items = ''.join('  <item id="%d" name="%s">%s</item>\n' % (n, rnd.choice(names), rnd.choice(pl)[:50])
                    for n in range(size() // 70 + 1))
    write('items-%d.xml' % i, ('<?xml version="1.0" encoding="UTF-8"?>\n<items>\n%s</items>\n' % items).encode())
    body = ''.join('<p>%s</p>\n' % rnd.choice(pl) for _ in range(size() // 60 + 1))
    write('page-%d.html' % i, ('<!DOCTYPE html>\n<html lang="pl"><head><meta charset="utf-8"><title>Strona</title>'
                              '</head>\n<body>\n%s</body></html>\n' % body).encode())

# RTF with Polish letters as the help file writes them.
for i in range(6):
    text = prose(pl, size()).encode('cp1250', 'replace')
    escaped = b''.join(b"\\'%02x" % b if b >= 0x80 else (b'\\par\n' if b == 10 else bytes([b])) for b in text)
    write('pomoc-%d.rtf' % i, b'{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0 Arial;}}\n\\f0\\fs20 ' + escaped + b'}\n')

# --- Archives and documents ---------------------------------------------------------------------
sources = sorted(glob.glob('/usr/share/doc/*/copyright'))[:400]
rnd.shuffle(sources)
def some_files(n):
    return [s for s in rnd.sample(sources, n) if os.path.getsize(s) > 0]

for i in range(20):
    buffer = io.BytesIO()
    method = zipfile.ZIP_STORED if i % 5 == 0 else zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(buffer, 'w', method) as z:
        for path in some_files(3):
            z.write(path, os.path.basename(os.path.dirname(path)) + '.txt')
    write('archiwum-%d.zip' % i, buffer.getvalue())
for i, (ext, mimetype) in enumerate([('odt', 'application/vnd.oasis.opendocument.text'),
                                     ('ods', 'application/vnd.oasis.opendocument.spreadsheet'),
                                     ('epub', 'application/epub+zip')] * 6):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo('mimetype'), mimetype, compress_type=zipfile.ZIP_STORED)
        z.writestr('content.xml', '<?xml version="1.0"?><office:document-content>%s</office:document-content>'
                   % prose(pl, size()))
        z.writestr('META-INF/manifest.xml', '<manifest/>')
    write('dokument-%d.%s' % (i, ext), buffer.getvalue())
for i, ext in enumerate(['docx', 'xlsx', 'pptx'] * 6):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Types xmlns='
                   '"http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="xml"/></Types>')
        z.writestr('word/document.xml', '<w:document><w:body>%s</w:body></w:document>' % prose(pl, size()))
    write('raport-%d.%s' % (i, ext), buffer.getvalue())

for i in range(20):
    text = prose(english if i % 2 else pl, size()).encode('utf-8')
    if i % 3 == 0:
        data = gzip.compress(text, mtime=0)
    else:
        buffer = io.BytesIO()
        with gzip.GzipFile('notes-%d.txt' % i, 'wb', fileobj=buffer, mtime=1700000000 + i) as g:
            g.write(text)
        data = buffer.getvalue()
    write('notes-%d.txt.gz' % i, data)
    write('notes-%d.txt.bz2' % i, bz2.compress(text))
    write('notes-%d.txt.xz' % i, lzma.compress(text))
    write('notes-%d.lzma' % i, lzma.compress(text, format=lzma.FORMAT_ALONE))
for i in range(10):
    for mode, ext in [('w', 'tar'), ('w:gz', 'tar.gz'), ('w:bz2', 'tar.bz2'), ('w:xz', 'tar.xz')]:
        buffer = io.BytesIO()
        with tarfile.open(fileobj=buffer, mode=mode) as t:
            for path in some_files(2):
                t.add(path, os.path.basename(os.path.dirname(path)) + '/copyright')
        write('kopia-%d.%s' % (i, ext), buffer.getvalue())
for tool, ext in [('zstd', 'zst'), ('lz4', 'lz4'), ('lzip', 'lz')]:
    if shutil.which(tool):
        for i in range(10):
            text = prose(pl, size()).encode('utf-8')
            data = subprocess.run([tool, '-c'], input=text, stdout=subprocess.PIPE, check=True).stdout
            write('notes-%d.txt.%s' % (i, ext), data)

for i in range(10):
    path = os.path.join(out, 'baza-%d.sqlite3' % i)
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute('create table osoby(id integer primary key, imie text, kwota real)')
    db.executemany('insert into osoby(imie, kwota) values (?, ?)',
                   [(rnd.choice(names), rnd.random()) for _ in range(size() // 20)])
    db.commit()
    db.close()
    count += 1

# PDF written by hand: a page with a compressed content stream.
for i in range(12):
    content = zlib.compress(('BT /F1 12 Tf 72 720 Td (%s) Tj ET' % prose(english, size())[:2000]
                             .replace('(', '').replace(')', '').replace('\\', '').replace('\n', ' ')).encode('latin-1', 'replace'))
    objects = [b'<< /Type /Catalog /Pages 2 0 R >>', b'<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
               b'<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>',
               b'<< /Length %d /Filter /FlateDecode >>\nstream\n' % len(content) + content + b'\nendstream',
               b'<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>']
    pdf = bytearray(b'%%PDF-1.%d\n%%\xe2\xe3\xcf\xd3\n' % (3 + i % 5))
    offsets = []
    for n, body in enumerate(objects, 1):
        offsets.append(len(pdf))
        pdf += b'%d 0 obj\n' % n + body + b'\nendobj\n'
    xref = len(pdf)
    pdf += b'xref\n0 %d\n0000000000 65535 f \n' % (len(objects) + 1)
    pdf += b''.join(b'%010d 00000 n \n' % o for o in offsets)
    pdf += b'trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n' % (len(objects) + 1, xref)
    write('dokument-%d.pdf' % i, bytes(pdf))

# --- Audio containers built by hand --------------------------------------------------------------
def samples(n):
    return b''.join(struct.pack('<h', int(8000 * ((k * 37) % 200 - 100) / 100)) for k in range(n))

for i in range(10):
    buffer = io.BytesIO()
    with wave.open(buffer, 'wb') as w:
        w.setnchannels(1 + i % 2)
        w.setsampwidth(2)
        w.setframerate([8000, 22050, 44100, 48000][i % 4])
        w.writeframes(samples(size() // 2))
    write('nagranie-%d.wav' % i, buffer.getvalue())
    import aifc
    with aifc.open(os.path.join(out, 'nagranie-%d.aiff' % i), 'wb') as a:
        a.setnchannels(1)
        a.setsampwidth(2)
        a.setframerate(44100)
        a.writeframes(samples(size() // 2))
    count += 1


def ogg_crc(data):
    crc = 0
    for b in data:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
            crc &= 0xFFFFFFFF
    return crc


def ogg_page(payload, serial, sequence, flags, granule):
    lacing = []
    rest = len(payload)
    while rest >= 255:
        lacing.append(255)
        rest -= 255
    lacing.append(rest)
    header = b'OggS\0' + bytes([flags]) + struct.pack('<qIII', granule, serial, sequence, 0) + bytes([len(lacing)]) + bytes(lacing)
    page = bytearray(header + payload)
    page[22:26] = struct.pack('<I', ogg_crc(page))
    return bytes(page)


for i in range(10):
    serial = rnd.randrange(1 << 32)
    ident = b'\x01vorbis' + struct.pack('<IBIiii', 0, 2, 44100, 0, 128000, 0) + b'\xb8\x01'
    comment = b'\x03vorbis' + struct.pack('<I', 6) + b'Morvel' + struct.pack('<I', 0) + b'\x01'
    data = ogg_page(ident, serial, 0, 2, 0) + ogg_page(comment, serial, 1, 0, 0)
    sequence = 2
    while len(data) < size():
        data += ogg_page(rnd.randbytes(rnd.randrange(200, 4000)), serial, sequence, 0, sequence * 1024)
        sequence += 1
    write('muzyka-%d.ogg' % i, data)
    info = struct.pack('>HH', 4096, 4096) + (14).to_bytes(3, 'big') + (6000).to_bytes(3, 'big')
    info += ((44100 << 44) | (1 << 41) | (15 << 36) | 1000000).to_bytes(8, 'big') + rnd.randbytes(16)
    flac = b'fLaC' + b'\x00' + (34).to_bytes(3, 'big') + info + b'\x81' + (1024).to_bytes(3, 'big') + bytes(1024)
    flac += b'\xff\xf8\x69\x08\x00' + rnd.randbytes(size())
    write('muzyka-%d.flac' % i, flac)
    # MP3: frames of MPEG-1 layer III at 128 kbit/s, with and without an ID3 tag.
    frames = b''
    while len(frames) < size():
        padding = rnd.randrange(2)
        frames += bytes([0xFF, 0xFB, 0x90 | padding << 1, 0x64]) + rnd.randbytes(417 + padding - 4)
    tag = b'ID3\x03\x00\x00\x00\x00\x00\x20' + b'TIT2\x00\x00\x00\x16\x00\x00\x00' + 'Piosenka'.encode() + bytes(12)
    write('piosenka-%d.mp3' % i, (tag if i % 2 else b'') + frames)
    track = b'\x00\x90\x3c\x40\x60\x80\x3c\x00' * (size() // 8)
    write('melodia-%d.mid' % i, b'MThd' + struct.pack('>IHHH', 6, 0, 1, 96) + b'MTrk' + struct.pack('>I', len(track) + 4)
          + track + b'\x00\xff\x2f\x00')

# Python bytecode of installed modules.
import py_compile
for i, path in enumerate(sorted(glob.glob('/usr/lib/python3/dist-packages/*/*.py'))[:40]):
    try:
        py_compile.compile(path, cfile=os.path.join(out, 'modul-%d.pyc' % i), doraise=True)
        count += 1
    except Exception:
        pass

# --- Images converted from installed icons by ImageMagick -------------------------------------
convert = shutil.which('convert')
if convert:
    icons = sorted(p for p in glob.glob('/usr/share/icons/**/*.png', recursive=True) if os.path.getsize(p) > 2000)
    rnd.shuffle(icons)
    formats = ['jpg', 'jpg', 'gif', 'tiff', 'bmp', 'ico', 'webp', 'psd', 'ppm', 'pgm', 'pbm', 'pdf', 'eps',
               'heic', 'avif']
    for i, icon in enumerate(icons[:12 * len(formats)]):
        ext = formats[i % len(formats)]
        target = os.path.join(out, 'obraz-%d.%s' % (i, ext))
        options = ['-quality', str(rnd.randrange(50, 95))] if ext == 'jpg' else []
        if subprocess.run([convert, icon] + options + [target], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0 and os.path.exists(target):
            count += 1

print('%d files in %s' % (count, out))

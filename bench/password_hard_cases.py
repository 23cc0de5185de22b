#!/usr/bin/env python3
"""Writes the password check's hard cases into a folder: files as users have them that break the
rules their formats' documents state, or that carry little to judge by. Each is made as described
beside it; the evaluation (bench/password_eval) counts them like any other file.

Usage: password_hard_cases.py FOLDER
"""

import gzip
import io
import os
import random
import struct
import sys
import tarfile
import zipfile
import zlib

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
rnd = random.Random(32)
made = 0


def write(name, data):
    global made
    with open(os.path.join(out, name), 'wb') as f:
        f.write(data)
    made += 1


def noise(n):
    return bytes(rnd.getrandbits(8) for _ in range(n))


def box(kind, payload):
    return struct.pack('>I', 8 + len(payload)) + kind + payload


PROSE = ('The quarterly report is due on Friday. Please check the figures in the second table '
         'and send your corrections to the office before noon. Thank you for your help.\n')
POLISH = 'Zażółć gęślą jaźń. Sprawozdanie kwartalne trzeba oddać w piątek przed południem.\n'

for i in range(5):
    # QuickTime 7 / Final Cut: "ftyp" padded with zero brands, then "wide" and "mdat".
    write(f'film{i}.mov', box(b'ftyp', b'qt  ' + b'\0' * 4 + b'qt  ' + b'\0' * (4 * (i + 1))) + box(b'wide', b'') +
          struct.pack('>I', 60000) + b'mdat' + noise(6000))
    # iTunes AAC: M4A brand, then moov.
    write(f'piosenka{i}.m4a', box(b'ftyp', b'M4A \0\0\0\0M4A mp42isom\0\0\0\0') +
          box(b'moov', box(b'mvhd', b'\0' * 100) + noise(2000)) + noise(3000))
    # DASH segments: styp, sidx, moof.
    write(f'segment{i}.m4s', box(b'styp', b'msdh\0\0\0\0msdhmsix') + box(b'sidx', noise(44)) +
          box(b'moof', box(b'mfhd', b'\0' * 8) + noise(800)) + noise(2000))
    # DER keys and certificates: a SEQUENCE with a long length, integers, OIDs.
    body = b'\x02\x01\x00\x02\x82\x01\x01\x00' + noise(257) + b'\x02\x03\x01\x00\x01' + noise(900)
    der = b'\x30\x82' + struct.pack('>H', len(body)) + body
    write(f'klucz{i}.der', der)
    write(f'klucz{i}.key', der)
    # Word for DOS / WordPerfect 5.x / DisplayWrite / Excel 4 (legacy headers, not OLE2).
    write(f'stary{i}.doc', b'\x31\xbe\x00\x00\x00\xab\x00\x00' + b'\0' * 120 + PROSE.encode() * 10)
    write(f'wp{i}.doc', b'\xffWPC' + struct.pack('<I', 16) + b'\x01\x0a\x00\x00' + b'\0' * 4 + PROSE.encode() * 10)
    write(f'dw{i}.doc', b'\x00\x03\x00\x00' + noise(60) + PROSE.encode() * 8)
    write(f'excel4_{i}.xls', b'\x09\x04\x06\x00\x00\x00\x10\x00' + noise(2000))
    # A Canon JPEG whose second APP0 is CIFF.
    write(f'canon{i}.jpg', b'\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00' +
          b'\xff\xe0\x00\x40II\x1a\x00\x00\x00HEAPCCDR' + noise(50) + b'\xff\xdb\x00\x43\x00' + noise(64) +
          b'\xff\xc0\x00\x11\x08' + noise(12) + noise(3000))
    # ZIP variants: first entry an empty stored "mimetype" (OpenRaster), a jar with a script in front,
    # the last volume of a split archive (central directory first).
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        z.writestr(zipfile.ZipInfo('mimetype'), b'')
        z.writestr('stack.xml', '<image w="10" h="10"><stack/></image>', zipfile.ZIP_DEFLATED)
    write(f'pusty-mimetype{i}.zip', buf.getvalue())
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        z.writestr(zipfile.ZipInfo('mimetype'), b'image/openraster')
        z.writestr('stack.xml', '<image w="10" h="10"><stack/></image>', zipfile.ZIP_DEFLATED)
        z.writestr('data/layer0.png', noise(2000))
    write(f'obraz{i}.ora', buf.getvalue())
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, 'w') as z:
        z.writestr('META-INF/MANIFEST.MF', 'Manifest-Version: 1.0\nMain-Class: App\n', zipfile.ZIP_DEFLATED)
        z.writestr('App.class', b'\xca\xfe\xba\xbe\x00\x00\x00\x41' + noise(500), zipfile.ZIP_DEFLATED)
    write(f'program{i}.jar', b'#!/bin/sh\nexec java -jar "$0" "$@"\n' + buf.getvalue())
    write(f'archiwum{i}.zip', b'PK\x01\x02' + noise(42) + b'file.txt' + noise(300) + b'PK\x05\x06' + noise(18))
    # A class file of a newer JDK (major 65..70).
    write(f'Klasa{i}.class', b'\xca\xfe\xba\xbe\x00\x00' + struct.pack('>H', 65 + i) + noise(1500))
    # iOS PNG: the CgBI chunk before IHDR.
    write(f'ikona{i}.png', b'\x89PNG\r\n\x1a\n' + struct.pack('>I', 4) + b'CgBI' + b'\x50\x00\x20\x06' +
          noise(4) + struct.pack('>I', 13) + b'IHDR' + noise(17) + noise(2000))
    # BW64 and RIFX WAV.
    write(f'dzwiek{i}.wav', b'BW64' + b'\xff\xff\xff\xff' + b'WAVEds64' + noise(28) + b'fmt ' + noise(3000))
    write(f'rifx{i}.wav', b'RIFX' + struct.pack('>I', 4000) + b'WAVEfmt ' + struct.pack('>I', 16) +
          struct.pack('>HHIIHH', 1, 2, 44100, 176400, 4, 16) + b'data' + struct.pack('>I', 3000) + noise(3000))
    # MP3: starting mid-frame, after zero padding, with ID3v1 in front; AAC (ADTS) saved as .mp3.
    frame = b'\xff\xfb\x90\x64' + noise(413)
    write(f'srodek{i}.mp3', noise(rnd.randrange(10, 400)) + frame * 8)
    write(f'zera{i}.mp3', b'\0' * rnd.randrange(100, 2000) + frame * 8)
    write(f'id3v1_{i}.mp3', b'TAG' + b'Title'.ljust(30, b'\0') + b'Artist'.ljust(30, b'\0') + noise(65) + frame * 8)
    adts = b'\xff\xf1\x50\x80\x2e\x7f\xfc' + noise(360)
    write(f'aac{i}.mp3', adts * 10)
    # gzip and tar.gz with a timestamp of 1980 or 2040.
    for year, stamp in (('1980', 315532800), ('2040', 2208988800)):
        data = gzip.compress((PROSE * 30).encode(), mtime=stamp)
        write(f'dziennik{year}_{i}.gz', data)
        tbuf = io.BytesIO()
        with tarfile.open(fileobj=tbuf, mode='w') as t:
            info = tarfile.TarInfo('notatki.txt')
            info.size = len(PROSE) * 20
            t.addfile(info, io.BytesIO((PROSE * 20).encode()))
        write(f'kopia{year}_{i}.tar.gz', gzip.compress(tbuf.getvalue(), mtime=stamp))
    # Text around NUL bytes: a log with zeroed blocks after a power cut, find -print0 output.
    log = ''.join(f'2024-03-0{i + 1} 12:{m:02d}:00 server[{100 + m}]: connection from 10.0.0.{m}\n' for m in range(30))
    write(f'syslog{i}.log', log.encode()[:900] + b'\0' * 4096 + log.encode())
    write(f'lista{i}.txt', b'\0'.join(f'./dokumenty/raport-{n}.odt'.encode() for n in range(80)) + b'\0')
    # Files of all zeros or one repeated byte under a binary name.
    write(f'zera{i}.png', b'\0' * 5000)
    write(f'jeden{i}.jpg', bytes([0x41 + i]) * 3000)
    write(f'obraz{i}.iso', b'\0' * 32768 + b'\x01CD001\x01' + noise(2000))
    # Short notes.
    write(f'notatka{i}.txt', ['Kup mleko.\n', 'tel. 601 202 303\n', 'Spotkanie o 10.\n', 'Hasło do wifi: dom\n',
                              'TODO: faktura\n'][i].encode('utf-8'))
    # Text in other encodings, with and without a byte order mark.
    text = (PROSE + POLISH) * 6
    write(f'utf16le{i}.txt', (b'\xff\xfe' if i % 2 else b'') + text.encode('utf-16-le'))
    write(f'utf16be{i}.txt', (b'\xfe\xff' if i % 2 else b'') + text.encode('utf-16-be'))
    write(f'utf32_{i}.txt', text.encode('utf-32'))
    russian = 'Осенью город становится тише. Утром над рекой стоит туман, а трамваи на мосту будто выезжают из облака.\n'
    write(f'cp1251_{i}.txt', (russian * 8).encode('cp1251'))
    write(f'koi8r_{i}.txt', (russian * 8).encode('koi8-r'))
    japanese = '今日は良い天気です。会議は午後三時から始まります。資料を準備してください。\n'
    write(f'sjis_{i}.txt', (japanese * 10).encode('shift_jis'))
    write(f'bez_rozszerzenia{i}', (PROSE * 5).encode())
    write(f'skrypt{i}.ps1', b'param([string]$Path)\r\nGet-ChildItem -Path $Path | ForEach-Object {\r\n'
          b'    Write-Host $_.Name\r\n}\r\n' * 4)
    write(f'skrypt{i}.bat', b'@echo off\r\nset DIR=%~dp0\r\ncopy "%DIR%plik.txt" "%TEMP%"\r\n' * 6)
print(made, 'files in', out)

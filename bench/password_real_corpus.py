#!/usr/bin/env python3
"""Gathers the real part of the password check's evaluation corpus: the test documents of other
projects (office, PDF, image, audio/video, archive and text test suites), read from bare git mirrors
of their repositories into FOLDER/<project>/. Nothing of it belongs in this repository.

Usage: password_real_corpus.py MIRRORS FOLDER
  MIRRORS holds owner+name/repo bare git directories; a missing one is skipped, and so is a file
  whose object the mirror lacks (large files may be left out of a mirror).
"""

import os
import subprocess
import sys

mirrors, out = sys.argv[1], sys.argv[2]

# project: folders inside it ("" for all of it)
SOURCES = {
    'apache+tika': ['tika-parsers'],
    'apache+poi': ['test-data'],
    'python-pillow+Pillow': ['Tests/images'],
    'mozilla+pdf.js': ['test/pdfs'],
    'file+file': ['tests'],
    'openpreserve+format-corpus': [''],
    'mathiasbynens+small': [''],
    'quodlibet+mutagen': ['tests/data'],
}
# Source code, build files and the suites' own expected results are not test documents.
SKIP = ('.java', '.link', '.result', '.gitignore', '.gitattributes', 'pom.xml', '.cvsignore')

total = 0
for project, folders in SOURCES.items():
    repo = os.path.join(mirrors, project, 'repo')
    if not os.path.isdir(repo):
        print('skipped', repo)
        continue
    listing = subprocess.run(['git', '--git-dir', repo, 'ls-tree', '-r', '-z', 'HEAD'], capture_output=True,
                             check=True).stdout.split(b'\0')
    wanted = []
    for line in listing:
        if not line:
            continue
        meta, path = line.split(b'\t', 1)
        mode, kind, obj = meta.split()
        p = path.decode('utf-8', 'surrogateescape')
        if kind != b'blob' or mode == b'120000' or p.endswith(SKIP):
            continue
        if any(f == '' or p.startswith(f + '/') for f in folders):
            wanted.append((obj.decode(), p))
    batch = subprocess.Popen(['git', '--git-dir', repo, 'cat-file', '--batch'], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE)
    n = 0
    for obj, p in wanted:
        batch.stdin.write(obj.encode() + b'\n')
        batch.stdin.flush()
        header = batch.stdout.readline().split()
        if len(header) < 3 or header[1] != b'blob':
            continue  # missing from the mirror
        data = batch.stdout.read(int(header[2]))
        batch.stdout.read(1)
        if not data:
            continue
        dest = os.path.join(out, project, p)
        os.makedirs(os.path.dirname(dest), exist_ok=True)
        with open(dest, 'wb') as f:
            f.write(data)
        n += 1
    batch.stdin.close()
    batch.wait()
    print(n, 'files from', project)
    total += n
print(total, 'files in', out)

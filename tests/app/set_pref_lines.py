#!/usr/bin/env python3
# set_pref_lines.py FILE N=VALUE...: sets lines of the program's settings file, which are
# separated by CR and counted from 1, in place.
import os
import sys

path, edits = sys.argv[1], sys.argv[2:]
with open(path, 'rb') as f:
    lines = f.read().split(b'\r')
for edit in edits:
    number, _, value = edit.partition('=')
    lines[int(number) - 1] = os.fsencode(value)
with open(path, 'wb') as f:
    f.write(b'\r'.join(lines))

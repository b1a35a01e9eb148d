#!/usr/bin/env python3
"""Checks a nozzle discard file as another program would read it: every row is a list of 0/1
flags, and the bytes are the compact dump with sorted keys and one line feed. Prints the row count."""
import json
import sys

with open(sys.argv[1], 'rb') as f:
    data = f.read()
rows = json.loads(data)
assert data == (json.dumps(rows, separators=(',', ':'), sort_keys=True) + '\n').encode(), 'not the compact dump'
for name, flags in rows.items():
    assert isinstance(flags, list) and all(v in (0, 1) for v in flags), name
print(len(rows))

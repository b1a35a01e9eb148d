#!/usr/bin/env python3
"""Reads the option files of the other options page as their other readers would, without the
program's code: prints one JSON object of what it found."""
import json
import os
import sys

exe_dir, config_path = sys.argv[1], sys.argv[2]


def raw(path):
    try:
        with open(path, 'rb') as f:
            return f.read()
    except OSError:
        return None


out = {}
for name in ['sp.txt', 'rip_ip_config.txt', 'single_eeprom.txt', 'print_cache.txt', 'bool_continue_print.txt',
             'continue_span.txt', 'board.txt', 'm_printer_test.txt', 'm_hot_print.txt']:
    data = raw(os.path.join(exe_dir, name))
    if data is None:
        continue
    out[name] = {'text': data.decode('utf-8'), 'line_end': b'\n' in data or b'\r' in data}

sp = out.get('sp.txt', {}).get('text', '')
out['channels'] = sp.split('$')[:-1] if sp.endswith('$') else None
rip = out.get('rip_ip_config.txt', {}).get('text', '')
address, _, port = rip.partition(',')
out['rip'] = {'address': address, 'port': int(port) if port.isdigit() else None}
config = raw(config_path)
if config is not None:
    text = config.decode('utf-8')
    out['title'] = {'entries': text.split('$')[:-1] if text.endswith('$') else None,
                    'line_end': '\n' in text or '\r' in text}
print(json.dumps(out))

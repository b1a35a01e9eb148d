#!/usr/bin/env python3
"""Independent reader and fixture maker for the history exports, standard library only.

  csv <file>               -> {"bom": bool, "crlf": bool, "rows": [[...], ...]}
  xlsx <file>              -> {"sheets": [names], "cells": {"A1": ["s"|"n", value], ...}} of sheet 1
  make-template <file>     writes a small workbook: sheet "Report", shared and inline strings, numbers
  ink-fixtures <folder>    writes daily ink files with struct '<13Q'
"""
import csv
import io
import json
import os
import re
import struct
import sys
import zipfile
import xml.etree.ElementTree as ET

NS = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main",
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
      "rel": "http://schemas.openxmlformats.org/package/2006/relationships"}


def read_csv(path):
    raw = open(path, "rb").read()
    text = raw.decode("utf-8-sig")
    # Line ends outside quoted fields are CR LF; a quoted field keeps its own line breaks.
    bare = re.sub(rb'"(?:[^"]|"")*"', b'""', raw)
    lines_ok = all(part.endswith(b"\r") for part in bare.split(b"\n")[:-1]) and raw.endswith(b"\r\n")
    rows = list(csv.reader(io.StringIO(text, newline="")))
    return {"bom": raw.startswith(b"\xef\xbb\xbf"), "crlf": lines_ok, "rows": rows}


def string_item(si):
    return "".join(t.text or "" for t in si.iter("{%s}t" % NS["m"]))


def read_xlsx(path):
    z = zipfile.ZipFile(path)
    wb = ET.fromstring(z.read("xl/workbook.xml"))
    sheets = wb.findall("m:sheets/m:sheet", NS)
    names = [s.get("name") for s in sheets]
    rid = sheets[0].get("{%s}id" % NS["r"])
    rels = ET.fromstring(z.read("xl/_rels/workbook.xml.rels"))
    target = [r.get("Target") for r in rels.findall("rel:Relationship", NS) if r.get("Id") == rid][0]
    target = target[1:] if target.startswith("/") else "xl/" + target
    shared = []
    if "xl/sharedStrings.xml" in z.namelist():
        sst = ET.fromstring(z.read("xl/sharedStrings.xml"))
        shared = [string_item(si) for si in sst.findall("m:si", NS)]
    sheet = ET.fromstring(z.read(target))
    cells = {}
    for c in sheet.iter("{%s}c" % NS["m"]):
        t = c.get("t", "n")
        v = c.find("m:v", NS)
        if t == "s":
            cells[c.get("r")] = ["s", shared[int(v.text)]]
        elif t == "inlineStr":
            cells[c.get("r")] = ["s", string_item(c.find("m:is", NS))]
        elif t == "str":
            cells[c.get("r")] = ["s", v.text or ""]
        elif v is not None:
            cells[c.get("r")] = ["n", float(v.text)]
    return {"sheets": names, "cells": cells}


def make_template(path):
    ct = ('<?xml version="1.0" encoding="UTF-8"?>'
          '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
          '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
          '<Default Extension="xml" ContentType="application/xml"/>'
          '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
          '<Override PartName="/xl/worksheets/data.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
          '<Override PartName="/xl/worksheets/other.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
          '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
          '</Types>')
    root_rels = ('<?xml version="1.0" encoding="UTF-8"?>'
                 '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                 '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
                 '</Relationships>')
    # The first sheet's part is not named sheet1.xml and its relation is not rId1.
    wb = ('<?xml version="1.0" encoding="UTF-8"?>'
          '<workbook xmlns="%s" xmlns:r="%s"><sheets>'
          '<sheet name="报表 Report" sheetId="1" r:id="rId7"/><sheet name="Other" sheetId="2" r:id="rId3"/>'
          '</sheets></workbook>' % (NS["m"], NS["r"]))
    wb_rels = ('<?xml version="1.0" encoding="UTF-8"?>'
               '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
               '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/other.xml"/>'
               '<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/data.xml"/>'
               '<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
               '</Relationships>')
    sst = ('<?xml version="1.0" encoding="UTF-8"?><sst xmlns="%s" count="2" uniqueCount="2">'
           '<si><t>公司抬头</t></si><si><r><t>run </t></r><r><t>text</t></r></si></sst>' % NS["m"])
    data = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="%s"><sheetData>'
            '<row r="1"><c r="M1" t="s"><v>0</v></c></row>'
            '<row r="2"><c r="A2" t="s"><v>1</v></c></row>'
            '<row r="20"><c r="L20"><v>42.5</v></c><c r="M20" t="inlineStr"><is><t>inline</t></is></c></row>'
            '<row r="2000000"><c r="A2000000"><v>1</v></c></row>'  # beyond the last row of a sheet
            '</sheetData></worksheet>' % NS["m"])
    other = ('<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="%s"><sheetData>'
             '<row r="1"><c r="A1"><v>7</v></c></row></sheetData></worksheet>' % NS["m"])
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", ct)
        z.writestr("_rels/.rels", root_rels)
        z.writestr("xl/workbook.xml", wb)
        z.writestr("xl/_rels/workbook.xml.rels", wb_rels)
        z.writestr("xl/sharedStrings.xml", sst)
        z.writestr("xl/worksheets/data.xml", data)
        z.writestr("xl/worksheets/other.xml", other)
    return {"written": path}


def ink_fixtures(folder):
    def day(name, board, y_big, extra=b""):
        counts = [board] + [0] * 12
        counts[1] = y_big
        counts[4] = 2000000000   # M big
        counts[8] = 3000000000   # C middle
        counts[12] = 4000000000  # K small
        with open(os.path.join(folder, name), "wb") as f:
            f.write(struct.pack("<13Q", *counts) + extra)
    day("20260301", 7, 1000000000)
    day("20260302.bin", 7, 2000000000)
    day("20260303", 8, 3000000000)
    day("20260304", 9, 4000000000, b"\0")   # 105 bytes
    day("notes", 10, 5000000000)           # 104 bytes, no day name
    return {"written": folder}


def main():
    mode, path = sys.argv[1], sys.argv[2]
    out = {"csv": read_csv, "xlsx": read_xlsx, "make-template": make_template, "ink-fixtures": ink_fixtures}[mode](path)
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes dac_volts.txt, the DAC voltage table (resource 222): one "code=volts" line per DAC code
0..1024, CR LF line ends. The volts lie on straight lines between the measured points below and
are rounded to four decimals (trailing zeros dropped); they rise strictly with the code."""
import os

POINTS = [(0, 0.0), (1, 1.1), (2, 1.2), (3, 1.3), (4, 1.4), (5, 1.6), (6, 1.646), (10, 1.83),
          (15, 1.99), (20, 2.2), (500, 19.54), (1022, 38.302), (1023, 38.338), (1024, 38.374)]


def volts_text(v):
    s = "%.4f" % v
    s = s.rstrip("0").rstrip(".")
    return s or "0"


def main():
    rows = []
    for (c0, v0), (c1, v1) in zip(POINTS, POINTS[1:]):
        for c in range(c0, c1):
            rows.append((c, v0 + (v1 - v0) * (c - c0) / (c1 - c0)))
    rows.append(POINTS[-1])
    lines, last = [], -1.0
    for code, v in rows:
        text = volts_text(v)
        assert float(text) > last, code
        last = float(text)
        lines.append("%d=%s" % (code, text))
    assert len(lines) == 1025
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dac_volts.txt")
    with open(out, "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode())


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the program's own pictures into assets/ (24-bit BMP files).

Run once; the results are committed. Nothing here is taken from elsewhere:
every picture is computed from the formulas below.
"""
import math
import os
import struct

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def write_bmp(name, width, height, pixel):
    """pixel(x, y) -> (r, g, b), y counted from the top."""
    row_size = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(ASSETS, name), "wb") as f:
        f.write(header + info + data)


def clamp(v):
    return max(0, min(255, int(round(v))))


def panel(width, height, tint):
    """A light panel: a soft vertical shade with a faint grid of nodes and links."""
    def pixel(x, y):
        t = y / (height - 1)
        base = [232 - 14 * t + tint[i] * (1 - t) for i in range(3)]
        # A faint diagonal weave, like a network drawn in pencil.
        weave = math.sin((x + y) / 9.0) * math.sin((x - y) / 13.0)
        shade = 3.0 * weave
        # Nodes on a loose grid, a little darker.
        gx, gy = (x % 48) - 24, (y % 48) - 24
        node = 10.0 if gx * gx + gy * gy < 6 else 0.0
        return tuple(clamp(c + shade - node) for c in base)
    return pixel


def icon(x, y):
    """A monitor with a person in front of it, on the window grey."""
    bg = (224, 224, 224)
    # Monitor frame and screen.
    if 4 <= x <= 27 and 3 <= y <= 20:
        if 6 <= x <= 25 and 5 <= y <= 18:
            t = (y - 5) / 13.0
            return (clamp(40 + 30 * t), clamp(110 + 60 * t), clamp(190 + 40 * t))
        return (70, 70, 80)
    # Stand.
    if 13 <= x <= 18 and 21 <= y <= 23:
        return (90, 90, 100)
    if 9 <= x <= 22 and y == 24:
        return (90, 90, 100)
    # The user: head and shoulders in front of the screen's lower right.
    hx, hy = 22, 20
    if (x - hx) ** 2 + (y - hy) ** 2 <= 9:
        return (235, 190, 150)
    if 26 <= y <= 30 and abs(x - hx) <= 6 - max(0, 27 - y):
        return (200, 60, 50)
    return bg


if __name__ == "__main__":
    write_bmp("panel-user.bmp", 380, 380, panel(380, 380, (0, 2, 10)))
    write_bmp("panel-trace.bmp", 302, 379, panel(302, 379, (0, 10, 2)))
    write_bmp("lorvane-icon.bmp", 32, 32, icon)

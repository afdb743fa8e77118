#!/usr/bin/env python3
"""Draws the program's own pictures into assets/.

Run once; the results are committed. Nothing here is taken from elsewhere:
every picture is computed from the formulas below. The 24-bit BMP files and
the cursor are written here byte by byte; the About box's title picture is
lettered with ImageMagick's convert and the Liberation Sans font.
"""
import math
import os
import struct
import subprocess
import tempfile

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


def about_panel(x, y):
    """The About box's lower panel: the light weave with a small network of
    linked nodes across its upper part, fading to the window grey at the
    bottom where the web address sits."""
    width, height = 263, 189
    base = panel(width, height, (4, 4, 12))(x, y)
    nodes = [(30, 40), (80, 22), (132, 52), (186, 26), (236, 48), (104, 98), (170, 104), (52, 112), (220, 118)]
    links = [(0, 1), (1, 2), (2, 3), (3, 4), (2, 5), (5, 6), (6, 4), (0, 7), (7, 5), (6, 8)]
    colour = list(base)
    for a, b in links:
        (x1, y1), (x2, y2) = nodes[a], nodes[b]
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / float(dx * dx + dy * dy)))
        dist = math.hypot(x - (x1 + t * dx), y - (y1 + t * dy))
        if dist < 1.2:
            colour = [c - 40 * (1.2 - dist) for c in colour]
    for nx, ny in nodes:
        dist = math.hypot(x - nx, y - ny)
        if dist < 6:
            colour = [70, 110, 170] if dist < 4.5 else [40, 60, 100]
    # The lowest strip blends into the label's grey.
    if y > 150:
        t = (y - 150) / 38.0
        colour = [c * (1 - t) + 224 * t for c in colour]
    return tuple(clamp(c) for c in colour)


def write_title_gif(name):
    """The About box's title picture, 261 x 80, as a GIF87a file."""
    out = os.path.join(ASSETS, name)
    subprocess.run(
        ["convert", "-size", "261x80", "gradient:#1f4f8f-#6fa8dc",
         "-font", "Liberation-Sans-Bold", "-pointsize", "38", "-fill", "white",
         "-gravity", "northwest", "-annotate", "+16+8", "Lorvane",
         "-font", "Liberation-Sans", "-pointsize", "13", "-fill", "#e8f0ff",
         "-annotate", "+18+54", "Who is logged on where, from WINS",
         "-colors", "64", "GIF87:" + out],
        check=True)


# The pointing hand: a filled outline drawn in 16 colours, the tip of the
# index finger at (12, 1), the cursor's hot spot.
HAND_HOTSPOT = (12, 1)


def hand_shape(x, y):
    fingers = [(10, 14, 1), (16, 19, 8), (21, 24, 9), (26, 28, 11)]
    for left, right, top in fingers:
        if left <= x <= right and top <= y <= 14:
            # A rounded fingertip.
            return not (y == top and x in (left, right))
    if 5 <= x <= 10 and 12 <= y <= 19:
        return (x, y) not in ((5, 12), (5, 13), (6, 12))
    if 14 <= y <= 25 and 8 + max(0, y - 21) <= x <= 28 - max(0, y - 22):
        return True
    return 11 <= x <= 25 and 26 <= y <= 30


def write_hand_cursor(name):
    size = 32
    black, white, grey, cuff = 0, 15, 7, 8
    palette = [(0, 0, 0)] * 16
    palette[white] = (255, 255, 255)
    palette[grey] = (192, 192, 192)
    palette[cuff] = (128, 128, 128)

    def inside(x, y):
        return 0 <= x < size and 0 <= y < size and hand_shape(x, y)

    pixels, mask = {}, {}
    for y in range(size):
        for x in range(size):
            if inside(x, y):
                edge = not all(inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                if edge:
                    pixels[x, y] = black
                elif y >= 26:
                    pixels[x, y] = cuff
                elif x == 27 or y == 24:
                    pixels[x, y] = grey
                else:
                    pixels[x, y] = white
                mask[x, y] = 0
            else:
                pixels[x, y] = black
                mask[x, y] = 1
    xor_rows, and_rows = b"", b""
    for y in range(size - 1, -1, -1):
        row = bytearray()
        for x in range(0, size, 2):
            row.append((pixels[x, y] << 4) | pixels[x + 1, y])
        xor_rows += bytes(row)
        bits = 0
        for x in range(size):
            bits = (bits << 1) | mask[x, y]
        and_rows += struct.pack(">I", bits)
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor_rows) + len(and_rows), 0, 0, 16, 0)
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    image = info + colours + xor_rows + and_rows
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", size, size, 16, 0, HAND_HOTSPOT[0], HAND_HOTSPOT[1], len(image), 6 + 16)
    with open(os.path.join(ASSETS, name), "wb") as f:
        f.write(header + entry + image)


if __name__ == "__main__":
    write_bmp("panel-user.bmp", 380, 380, panel(380, 380, (0, 2, 10)))
    write_bmp("panel-trace.bmp", 302, 379, panel(302, 379, (0, 10, 2)))
    write_bmp("lorvane-icon.bmp", 32, 32, icon)
    write_bmp("about-panel.bmp", 263, 189, about_panel)
    write_title_gif("about-title.gif")
    write_hand_cursor("hand.cur")

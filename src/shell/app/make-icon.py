#!/usr/bin/env python3
"""make-icon.py OUT.ico: draws the launcher's icon (a gold Z on a dark red rounded square) at
16, 24, 32, 48 and 64 pixels and writes them as 32-bit images of one Windows icon file."""
import struct
import sys

SIZES = (16, 24, 32, 48, 64)
SAMPLES = 4  # per axis, for smooth edges


def inside_rounded_square(x, y):
    radius = 0.22
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def inside_z(x, y):
    top, bottom, left, right, bar = 0.22, 0.78, 0.24, 0.76, 0.13
    if not (left <= x <= right and top <= y <= bottom):
        return False
    if y <= top + bar or y >= bottom - bar:
        return True
    # the diagonal from the top right to the bottom left
    t = (y - top) / (bottom - top)
    centre = right - t * (right - left)
    return abs(x - centre) <= bar * 0.8


def pixel(size, px, py):
    """Premultiplied-free BGRA of one pixel, averaged over SAMPLES x SAMPLES points."""
    acc = [0.0, 0.0, 0.0, 0.0]
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            x = (px + (sx + 0.5) / SAMPLES) / size
            y = (py + (sy + 0.5) / SAMPLES) / size
            if not inside_rounded_square(x, y):
                continue
            if inside_z(x, y):
                rgb = (238, 200 - 40 * y, 112 - 60 * y)
            else:
                rgb = (120 - 60 * y, 16, 20)
            acc[0] += rgb[2]
            acc[1] += rgb[1]
            acc[2] += rgb[0]
            acc[3] += 255
    n = SAMPLES * SAMPLES
    alpha = acc[3] / n
    if alpha == 0:
        return bytes(4)
    covered = acc[3] / 255
    return bytes((round(acc[0] / covered), round(acc[1] / covered), round(acc[2] / covered), round(alpha)))


def image(size):
    rows = [b"".join(pixel(size, x, y) for x in range(size)) for y in range(size)]
    xor = b"".join(reversed(rows))  # bottom-up
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # the alpha channel decides; the AND mask is all opaque
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def main():
    images = [image(size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the small seed files of the PNG and JPEG decoder fuzz targets.

Every file is built byte by byte here (PNG with stored zlib blocks, JPEG as a minimal
baseline stream with one-code Huffman tables), so the corpus holds nothing made elsewhere.
Run from any folder: python3 fuzz/corpus/make_seeds.py
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, depth, colour, rows, extra=(), interlace=0):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    raw = b"".join(b"\x00" + row for row in rows)
    out = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    for kind, data in extra:
        out += chunk(kind, data)
    return out + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def segment(marker, payload):
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


def exif(orientation):
    tiff = b"MM\x00\x2a\x00\x00\x00\x08" + struct.pack(">HHHIHHI", 1, 0x0112, 3, 1, orientation, 0, 0)
    return segment(0xE1, b"Exif\x00\x00" + tiff)


def jpeg(width, height, components, exif_orientation=None, app1=b""):
    """A baseline JPEG whose every block is flat grey: DC difference 0, then end of block.
    `app1` (APP1 segments) follows the EXIF block."""
    out = b"\xff\xd8"
    if exif_orientation is not None:
        out += exif(exif_orientation)
    out += app1
    out += segment(0xDB, b"\x00" + bytes([1] * 64))
    frame = struct.pack(">BHHB", 8, height, width, components)
    for ident in range(1, components + 1):
        frame += bytes([ident, 0x11, 0])
    out += segment(0xC0, frame)
    one_code = bytes([1] + [0] * 15) + b"\x00"
    out += segment(0xC4, b"\x00" + one_code) + segment(0xC4, b"\x10" + one_code)
    scan = bytes([components]) + b"".join(bytes([ident, 0x00]) for ident in range(1, components + 1))
    out += segment(0xDA, scan + b"\x00\x3f\x00")
    blocks = ((width + 7) // 8) * ((height + 7) // 8) * components
    bits = "00" * blocks
    bits += "1" * (-len(bits) % 8)
    out += bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    return out + b"\xff\xd9"


def progressive_jpeg(width, height, tail=b""):
    """A progressive grey JPEG of flat blocks: a DC scan (difference 0) and an AC scan (end of
    band), each one 0 bit a block; `tail` goes before the end marker."""
    out = b"\xff\xd8" + segment(0xDB, b"\x00" + bytes([1] * 64))
    out += segment(0xC2, struct.pack(">BHHB", 8, height, width, 1) + bytes([1, 0x11, 0]))
    one_code = bytes([1] + [0] * 15) + b"\x00"
    out += segment(0xC4, b"\x00" + one_code) + segment(0xC4, b"\x10" + one_code)
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    bits = "0" * blocks
    bits += "1" * (-len(bits) % 8)
    data = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    out += segment(0xDA, b"\x01\x01\x00\x00\x00\x00") + data
    out += segment(0xDA, b"\x01\x01\x00\x01\x3f\x00") + data
    return out + tail + b"\xff\xd9"


def colour_progressive_jpeg(width, height):
    """A progressive colour JPEG of flat blocks: one DC scan of all three components, then an AC
    scan of each component alone, each one 0 bit a block."""
    out = b"\xff\xd8" + segment(0xDB, b"\x00" + bytes([1] * 64))
    out += segment(0xC2, struct.pack(">BHHB", 8, height, width, 3) + b"".join(bytes([i, 0x11, 0]) for i in (1, 2, 3)))
    one_code = bytes([1] + [0] * 15) + b"\x00"
    out += segment(0xC4, b"\x00" + one_code) + segment(0xC4, b"\x10" + one_code)
    blocks = ((width + 7) // 8) * ((height + 7) // 8)

    def zero_bits(count):
        bits = "0" * count + "1" * (-count % 8)
        return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))

    out += segment(0xDA, b"\x03\x01\x00\x02\x00\x03\x00\x00\x00\x00") + zero_bits(3 * blocks)
    for ident in (1, 2, 3):
        out += segment(0xDA, bytes([1, ident, 0x00, 1, 63, 0])) + zero_bits(blocks)
    return out + b"\xff\xd9"


def many_scan_jpeg(side):
    """A progressive grey JPEG of flat blocks in 64 scans: the DC scan (0 bit a block), then one
    scan for each AC coefficient, all its blocks ended by one run (EOB14: 16384 blocks and more)."""
    blocks = ((side + 7) // 8) ** 2
    out = b"\xff\xd8" + segment(0xDB, b"\x00" + bytes([1] * 64))
    out += segment(0xC2, struct.pack(">BHHB", 8, side, side, 1) + bytes([1, 0x11, 0]))
    one_code = bytes([1] + [0] * 15)
    out += segment(0xC4, b"\x00" + one_code + b"\x00") + segment(0xC4, b"\x10" + one_code + b"\xe0")
    out += segment(0xDA, b"\x01\x01\x00\x00\x00\x00") + bytes((blocks + 7) // 8)
    run = blocks - (1 << 14)
    assert 0 <= run < (1 << 14)
    bits = "0" + format(run, "014b") + "1"
    for band in range(1, 64):
        out += segment(0xDA, bytes([1, 1, 0, band, band, 0])) + bytes(int(bits[i:i + 8], 2) for i in (0, 8))
    return out + b"\xff\xd9"


def write(folder, name, data):
    path = os.path.join(HERE, folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


def main():
    write("png_decode", "grey.png", png(3, 2, 8, 0, [b"\x00\x80\xff", b"\x10\x20\x30"]))
    write("png_decode", "grey1bit.png", png(9, 1, 1, 0, [b"\xa5\x80"]))
    write("png_decode", "palette_trns.png",
          png(2, 2, 8, 3, [b"\x00\x01", b"\x01\x00"], [(b"PLTE", b"\xff\x00\x00\x00\xff\x00"), (b"tRNS", b"\xff\x40")]))
    write("png_decode", "grey_alpha.png", png(2, 1, 8, 4, [b"\xc8\x64\x32\xff"]))
    write("png_decode", "rgba.png", png(2, 1, 8, 6, [b"\xff\xff\xff\x00\xc8\x64\x00\x33"]))
    write("png_decode", "rgb16.png", png(1, 1, 16, 2, [b"\xff\xff\x80\x80\x00\x00"]))
    write("png_decode", "rgb_interlaced.png", png(1, 1, 8, 2, [b"\x0a\x14\x1e"], interlace=1))
    write("png_decode", "rgb_key.png", png(2, 1, 8, 2, [b"\x01\x02\x03\x04\x05\x06"], [(b"tRNS", b"\x00\x01\x00\x02\x00\x03")]))
    write("jpeg_decode", "grey.jpg", jpeg(8, 8, 1))
    write("jpeg_decode", "colour.jpg", jpeg(16, 8, 3))
    write("jpeg_decode", "colour_exif6.jpg", jpeg(16, 8, 3, exif_orientation=6))
    write("jpeg_decode", "truncated.jpg", jpeg(16, 16, 3)[:-4])
    write("jpeg_decode", "colour_many_app1.jpg",
          jpeg(16, 8, 3, exif_orientation=6, app1=exif(3) + segment(0xE1, b"http:\x00") + b"\xff\xe1\x00\x02" + exif(8)))
    write("jpeg_decode", "progressive_padded.jpg", progressive_jpeg(24, 16, b"\x00" * 8))
    write("jpeg_decode", "many_scans.jpg", many_scan_jpeg(1024))
    colour_progressive = colour_progressive_jpeg(24, 16)
    write("jpeg_decode", "colour_progressive.jpg", colour_progressive)
    # Ends 6 bytes after the last scan's marker, inside that scan's header.
    write("jpeg_decode", "colour_progressive_cut.jpg", colour_progressive[:colour_progressive.rindex(b"\xff\xda") + 8])
    write("png_decode", "too_wide.png", png(65536, 1, 8, 0, [bytes(65536)]))


if __name__ == "__main__":
    main()

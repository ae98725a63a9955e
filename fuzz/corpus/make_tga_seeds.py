#!/usr/bin/env python3
"""Writes the seed inputs of the tga_load fuzz target into fuzz/corpus/tga_load/: stored and
run-length pictures of each depth, top-first rows, an image ID with a colour map, and a few
broken ones, one of them larger than the pixel cap. Run from anywhere; the seeds are
deterministic."""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "tga_load")


def tga(image_type, width, height, depth, pixels, descriptor=0, image_id=b"", colour_map=b""):
    entries = len(colour_map) // 3
    header = struct.pack("<BBBHHBHHhhBB", len(image_id), 1 if entries else 0, image_type, 0, entries,
                         24 if entries else 0, 0, 0, width, height, depth, descriptor)
    return header + image_id + colour_map + pixels


SEEDS = {
    "rgb-2x2": tga(2, 2, 2, 24, bytes(range(12))),
    "rgba-top-first": tga(2, 2, 2, 32, bytes(range(16)), descriptor=0x20),
    "grey-3x1": tga(3, 3, 1, 8, b"\x01\x02\x03"),
    "sixteen-bit": tga(2, 1, 2, 16, b"\x12\x34\x56\x78"),
    "rle-run-and-raw": tga(10, 7, 1, 24, b"\x83\x03\x02\x01\x02" + bytes(range(9))),
    "rle-run-past-end": tga(10, 2, 1, 24, b"\xff\x03\x02\x01"),
    "id-and-colour-map": tga(2, 1, 1, 24, b"\x03\x02\x01", image_id=b"map", colour_map=b"\x09" * 6),
    "colour-mapped": tga(1, 1, 1, 8, b"\x00"),
    "short-rle": tga(10, 3, 1, 24, b"\x02\x03\x02\x01"),
    "negative-size": tga(2, -1, 1, 24, b""),
    "past-pixel-cap": tga(10, 10000, 10001, 32, b"\xff\x04\x03\x02\x01"),
}

os.makedirs(FOLDER, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(FOLDER, name), "wb") as seed:
        seed.write(data)

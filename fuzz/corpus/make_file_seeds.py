#!/usr/bin/env python3
"""Writes the seed inputs of the file-format fuzz targets (pvr_unpack, pvr_gz, lmz, inflate,
base64) into fuzz/corpus/<target>/. Run from anywhere; the seeds are small and deterministic."""

import gzip
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def pvr(width, height, pixel_type, payload, alpha_mask=0xFF, tag=b"PVR!"):
    header = struct.pack("<11I", 52, height, width, 0, pixel_type, len(payload), 32, 0, 0, 0, alpha_mask)
    return header + tag + struct.pack("<I", 1) + payload


def lmz(payload, version=2, compression=0, stated=None):
    length = len(payload) if stated is None else stated
    return b"LMZ!" + struct.pack(">HHII", compression, version, 0, length) + zlib.compress(payload)


def main():
    rgba_2x2_with_mip = bytes(range(16)) + bytes(4)
    write("pvr_unpack", "rgba8888-mipmapped", pvr(2, 2, 0x12, rgba_2x2_with_mip))
    write("pvr_unpack", "pvrtc4-8x8", pvr(8, 8, 0x19, bytes(32)))
    write("pvr_unpack", "pvrtc2-16x8-chain", pvr(16, 8, 0x18, bytes(32 * 4)))
    write("pvr_unpack", "a8-npot", pvr(3, 5, 0x1B, bytes(15), alpha_mask=0))
    write("pvr_unpack", "bad-tag", pvr(2, 2, 0x12, bytes(16), tag=b"PVR?"))
    write("pvr_unpack", "wider-than-4096", pvr(4097, 1, 0x1B, bytes(4097)))

    write("pvr_gz", "rgba8888-mipmapped.pvr.gz", gzip.compress(pvr(2, 2, 0x12, rgba_2x2_with_mip), mtime=0))
    write("pvr_gz", "pvrtc4-8x8.pvr.gz", gzip.compress(pvr(8, 8, 0x19, bytes(32)), mtime=0))
    write("pvr_gz", "a8-npot.pvr.gz", gzip.compress(pvr(3, 5, 0x1B, bytes(15), alpha_mask=0), mtime=0))
    write("pvr_gz", "not-compressed.pvr", pvr(4, 4, 0x12, bytes(64)))
    # A megabyte of zeros after a header that states 16 bytes: inflating stops past the 16.
    write("pvr_gz", "zeros-after-the-data.pvr.gz",
          gzip.compress(pvr(2, 2, 0x12, rgba_2x2_with_mip[:16]) + bytes(1 << 20), mtime=0))
    write("pvr_gz", "wider-than-any-texture.pvr.gz", gzip.compress(pvr(65536, 1, 0x1B, bytes(65536)), mtime=0))
    write("pvr_gz", "cut-in-the-header.pvr.gz", gzip.compress(pvr(2, 2, 0x12, bytes(16))[:30], mtime=0))

    payload = bytes(i % 251 for i in range(3000))
    write("lmz", "version2", lmz(payload))
    write("lmz", "version0-empty", lmz(b"", version=0))
    write("lmz", "version3", lmz(payload, version=3))
    write("lmz", "states-more-than-it-holds", lmz(payload, stated=64 << 20))

    hint = struct.pack(">H", 64)
    write("inflate", "zlib", hint + zlib.compress(payload))
    write("inflate", "gzip", hint + gzip.compress(payload, mtime=0))
    write("inflate", "zero-hint-zeros", b"\0\0" + zlib.compress(bytes(100000)))

    for name, text in [("full", b"TWFu"), ("one-pad", b"TWE="), ("two-pad", b"TQ=="),
                       ("incomplete", b"T==="), ("blanks", b"TW Fu\nTWE=")]:
        write("base64", name, text)


if __name__ == "__main__":
    main()

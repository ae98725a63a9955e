#!/usr/bin/env python3
"""Writes the seed inputs of the sound_file and stream_decoder fuzz targets into
fuzz/corpus/<target>/: tiny WAV, AIFF and CAF files in the sample layouts the readers accept and
refuse, an Ogg Vorbis file, and headers that lie: a FLAC and an MP3 claiming far more frames than
they hold, WAV files with no channels or a rate of 0.

The files are encoded by libsndfile through ctypes (this script's process has no Tremor, so
libsndfile's own Vorbis encoder runs). The Ogg stream gets a fixed serial number, so every run
writes the same bytes. Run from anywhere; needs libsndfile1 (scripts/setup.sh installs it)."""

import ctypes
import ctypes.util
import os
import struct
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDERS = [os.path.join(HERE, target) for target in ("sound_file", "stream_decoder")]

# libsndfile's format numbers (sndfile.h).
WAV, AIFF, CAF, FLAC, OGG, MPEG = 0x010000, 0x020000, 0x180000, 0x170000, 0x200000, 0x230000
PCM_S8, PCM_16, PCM_24, PCM_U8, VORBIS, MPEG_LAYER_III = 0x0001, 0x0002, 0x0003, 0x0005, 0x0060, 0x0082
ENDIAN_BIG = 0x20000000
SFM_WRITE = 0x20


class SFInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def libsndfile():
    library = ctypes.CDLL(ctypes.util.find_library("sndfile") or "libsndfile.so.1")
    library.sf_open.restype = ctypes.c_void_p
    library.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SFInfo)]
    library.sf_writef_short.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short), ctypes.c_int64]
    library.sf_close.argtypes = [ctypes.c_void_p]
    return library


def encode(library, fmt, channels, rate, frames):
    """A ramp of `frames` 16-bit frames encoded by libsndfile in `fmt`."""
    samples = [(i * 97) % 20000 - 10000 for i in range(frames * channels)]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "seed").encode()
        info = SFInfo(0, rate, channels, fmt, 0, 0)
        handle = library.sf_open(path, SFM_WRITE, ctypes.byref(info))
        if not handle:
            raise RuntimeError("libsndfile refused format %#x" % fmt)
        library.sf_writef_short(handle, (ctypes.c_short * len(samples))(*samples), frames)
        library.sf_close(handle)
        with open(path, "rb") as f:
            return f.read()


def ogg_crc(data):
    crc = 0
    for byte in data:
        crc ^= byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else (crc << 1)
            crc &= 0xFFFFFFFF
    return crc


def fix_ogg_serial(data, serial=0x47524146):
    """Every page gets the same serial number and a recomputed checksum."""
    out = bytearray()
    position = 0
    while position < len(data):
        assert data[position:position + 4] == b"OggS"
        segments = data[position + 26]
        table = data[position + 27:position + 27 + segments]
        length = 27 + segments + sum(table)
        page = bytearray(data[position:position + length])
        page[14:18] = struct.pack("<I", serial)
        page[22:26] = b"\0\0\0\0"
        page[22:26] = struct.pack("<I", ogg_crc(page))
        out += page
        position += length
    return bytes(out)


def with_flac_length(flac, frames):
    """STREAMINFO's length in frames: the low 36 bits of the big-endian 64 bits at offset 18."""
    fields = struct.unpack(">Q", flac[18:26])[0] & ~((1 << 36) - 1) | frames
    return flac[:18] + struct.pack(">Q", fields) + flac[26:]


def with_xing_frame_count(mp3, frames):
    """The frame count after the Xing tag and its flags (bit 0 says the count is there)."""
    at = mp3.index(b"Xing")
    assert mp3[at + 7] & 1, "the encoder wrote no frame count"
    return mp3[:at + 8] + struct.pack(">I", frames) + mp3[at + 12:]


def wav_header(channels, rate, sample_bytes):
    """A PCM WAV of 16-bit samples whose header says what it is told, however wrong."""
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * 2, channels * 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", sample_bytes)
    return b"RIFF" + struct.pack("<I", len(body) + sample_bytes) + body + b"\x11" * sample_bytes


def write(name, data):
    for folder in FOLDERS:
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


def main():
    library = libsndfile()
    write("mono16.wav", encode(library, WAV | PCM_16, 1, 8000, 16))
    write("stereo8.wav", encode(library, WAV | PCM_U8, 2, 11025, 16))
    write("signed8.aiff", encode(library, AIFF | PCM_S8, 1, 8000, 16))
    write("deep.wav", encode(library, WAV | PCM_24, 1, 8000, 8))
    write("bigendian.wav", encode(library, WAV | PCM_16 | ENDIAN_BIG, 1, 8000, 8))
    write("stereo16.aiff", encode(library, AIFF | PCM_16, 2, 22050, 16))
    write("mono16.caf", encode(library, CAF | PCM_16, 1, 8000, 16))
    write("surround.caf", encode(library, CAF | PCM_16, 3, 8000, 4))
    write("mono.ogg", fix_ogg_serial(encode(library, OGG | VORBIS, 1, 8000, 256)))
    write("lying-length.flac", with_flac_length(encode(library, FLAC | PCM_16, 2, 8000, 64), (1 << 29) - 1))
    write("lying-xing.mp3", with_xing_frame_count(encode(library, MPEG | MPEG_LAYER_III, 1, 8000, 576), 400000))
    write("no-channels.wav", wav_header(0, 8000, 32))
    write("rate0.wav", wav_header(1, 0, 32))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the seed inputs of the property-list fuzz targets (plist_roundtrip, sprite_sheet,
particle_plist, remote_notification) into fuzz/corpus/<target>/.

XML lists are written as text and binary lists by the small encoder below, so the corpus holds
nothing made elsewhere. Run from any folder: python3 fuzz/corpus/make_plist_seeds.py
"""

import base64
import gzip
import os
import struct
from xml.sax.saxutils import escape

from make_seeds import png

HERE = os.path.dirname(os.path.abspath(__file__))


class Date:
    """A date as seconds since 2001-01-01 00:00:00 UTC, written as text in XML lists."""

    def __init__(self, seconds, text):
        self.seconds = seconds
        self.text = text


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


# ---- XML ----

def xml_value(value, indent):
    pad = "\t" * indent
    if isinstance(value, bool):
        return pad + ("<true/>" if value else "<false/>")
    if isinstance(value, int):
        return pad + "<integer>%d</integer>" % value
    if isinstance(value, float):
        return pad + "<real>%r</real>" % value
    if isinstance(value, Date):
        return pad + "<date>%s</date>" % value.text
    if isinstance(value, bytes):
        return pad + "<data>%s</data>" % base64.b64encode(value).decode()
    if isinstance(value, str):
        return pad + "<string>%s</string>" % escape(value)
    if isinstance(value, list):
        inner = [xml_value(item, indent + 1) for item in value]
        return "\n".join([pad + "<array>"] + inner + [pad + "</array>"])
    inner = []
    for key, item in value.items():
        inner.append(pad + "\t<key>%s</key>" % escape(key))
        inner.append(xml_value(item, indent + 1))
    return "\n".join([pad + "<dict>"] + inner + [pad + "</dict>"])


def xml(value):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n'
            + xml_value(value, 0) + "\n</plist>\n")


# ---- binary ("bplist00", one-byte references, two-byte offsets) ----

def marker_with_length(kind, length):
    if length < 15:
        return bytes([kind << 4 | length])
    return bytes([kind << 4 | 0xF, 0x11]) + struct.pack(">H", length)


def binary(root):
    objects = []

    def add(value):
        index = len(objects)
        objects.append(b"")
        objects[index] = encode(value)
        return index

    def encode(value):
        if isinstance(value, bool):
            return b"\x09" if value else b"\x08"
        if isinstance(value, int):
            return b"\x13" + struct.pack(">q", value)
        if isinstance(value, float):
            return b"\x23" + struct.pack(">d", value)
        if isinstance(value, Date):
            return b"\x33" + struct.pack(">d", value.seconds)
        if isinstance(value, bytes):
            return marker_with_length(0x4, len(value)) + value
        if isinstance(value, str):
            if value.isascii():
                return marker_with_length(0x5, len(value)) + value.encode()
            units = value.encode("utf-16-be")
            return marker_with_length(0x6, len(units) // 2) + units
        if isinstance(value, list):
            refs = [add(item) for item in value]
            return marker_with_length(0xA, len(refs)) + bytes(refs)
        keys = [add(key) for key in value]
        values = [add(item) for item in value.values()]
        return marker_with_length(0xD, len(keys)) + bytes(keys + values)

    add(root)
    return assemble(objects)


def assemble(objects):
    """A binary list of encoded objects, object 0 on top."""
    out = b"bplist00"
    offsets = b""
    for data in objects:
        offsets += struct.pack(">H", len(out))
        out += data
    table = len(out)
    return out + offsets + bytes(6) + bytes([2, 1]) + struct.pack(">QQQ", len(objects), 0, table)


def shared_data():
    """A dictionary whose key "k" holds an array of 100 references to one array of 100 references
    to one data object of 1000 bytes: 1.3 KB as a file, 10 MB once read."""
    outer = marker_with_length(0xA, 100) + bytes([3]) * 100
    inner = marker_with_length(0xA, 100) + bytes([4]) * 100
    return assemble([b"\xD1\x01\x02", b"\x51k", outer, inner, marker_with_length(0x4, 1000) + b"x" * 1000])


# ---- seeds ----

def every_type():
    return {
        "string": "caf\u00e9 <&> \"quoted\" \U0001F600",
        "negative": -5,
        "large": 9007199254740993,
        "real": 0.1,
        "yes": True,
        "no": False,
        "date": Date(600000000.0, "2020-01-06T10:40:00Z"),
        "data": b"\x00\x01\xff",
        "array": [1, "two", {"empty array": [], "empty dictionary": {}}],
    }


def sprite_sheets():
    format0 = {"frames": {"a.png": {"x": 0, "y": 0, "width": 16, "height": 8, "offsetX": 1.5, "offsetY": -2,
                                    "originalWidth": 18, "originalHeight": 10}},
               "metadata": {"format": 0}}
    format2 = {"frames": {"b.png": {"frame": "{{16,0},{8,16}}", "offset": "{0,1}", "rotated": True,
                                    "sourceSize": "{8,18}"},
                          "c.png": {"frame": "{{0,16},{4,4}}", "offset": "{0,0}", "sourceSize": "{4,4}"}},
               "metadata": {"format": 2, "textureFileName": "sheet.png"}}
    format3 = {"frames": {"d.png": {"textureRect": "{{1,2},{30,40}}", "spriteSize": "{30,40}",
                                    "spriteOffset": "{-1,1}", "spriteSourceSize": "{32,42}",
                                    "textureRotated": False, "aliases": ["dee", "d-alias"]}},
               "metadata": {"format": 3}}
    return format0, format2, format3


def embedded_texture():
    red = png(2, 2, 8, 6, [b"\xff\x00\x00\xff" * 2] * 2)
    return base64.b64encode(gzip.compress(red, mtime=0)).decode()


def particle_systems():
    gravity = {"maxParticles": 50, "particleLifespan": 1.5, "particleLifespanVariance": 0.5, "angle": 90.0,
               "angleVariance": 10.0, "duration": -1.0, "blendFuncSource": 770, "blendFuncDestination": 1,
               "startColorRed": 1.0, "startColorAlpha": 1.0, "finishColorBlue": 0.5, "startParticleSize": 16.0,
               "finishParticleSize": -1.0, "sourcePositionx": 160.0, "sourcePositiony": 240.0, "emitterType": 0,
               "gravityx": 0.0, "gravityy": -30.0, "speed": 60.0, "speedVariance": 5.0,
               "radialAcceleration": 2.0, "tangentialAcceleration": -3.0, "rotationStart": 0.0,
               "rotationEnd": 90.0, "textureFileName": "missing.png", "textureImageData": embedded_texture()}
    radius = dict(gravity, emitterType=1, maxRadius=100.0, maxRadiusVariance=5.0, minRadius=10.0,
                  rotatePerSecond=30.0, rotatePerSecondVariance=2.0, maxParticles=3)
    return gravity, radius


def hidden_depth():
    """Nesting past the readers' depth bound whose closing tags sit where no element ends."""
    closings = "</array>" * 300
    nested = "<array>" * 300 + "<true/>" + "</array>" * 300
    return {
        "hidden_depth_comment.xml": "<plist><!--" + closings + "-->" + nested + "</plist>",
        "hidden_depth_cdata.xml": "<plist><array><string><![CDATA[" + closings + "]]></string>" + nested
                                  + "</array></plist>",
        "hidden_depth_instruction.xml": "<?x " + closings + "?><plist>" + nested + "</plist>",
    }


def main():
    write("plist_roundtrip", "every_type.xml", xml(every_type()))
    write("plist_roundtrip", "every_type.bplist", binary(every_type()))
    dates = [Date(36159.0 * 86400, "2100-01-01T00:00:00Z"), Date(-36890.0 * 86400, "1900-01-01T00:00:00Z")]
    write("plist_roundtrip", "far_dates.xml", xml(dates))
    write("plist_roundtrip", "far_dates.bplist", binary(dates + [Date(600000000.25, "")]))
    write("plist_roundtrip", "utf16_keys.bplist", binary({"\u00e9t\u00e9": ["\U0001F600", ""]}))
    for name, hidden in hidden_depth().items():
        write("plist_roundtrip", name, hidden)
    write("plist_roundtrip", "shared_data_too_large.bplist", shared_data())
    write("plist_roundtrip", "no_closing_plist.xml", xml(every_type())[:-len("</plist>\n")])
    write("plist_roundtrip", "control_characters.bplist", binary(["tab\t line\n back\b vertical\x0b"]))
    write("plist_roundtrip", "doctype_entities.xml",
          '<!DOCTYPE plist [<!ENTITY a "aaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]>'
          "<plist><string>&b;&b;</string></plist>")
    for number, sheet in zip((0, 2, 3), sprite_sheets()):
        write("sprite_sheet", "format%d.xml" % number, xml(sheet))
    write("sprite_sheet", "format2.bplist", binary(sprite_sheets()[1]))
    # Formats the cache refuses whole: past 3, negative, past 32 bits, and a real and a string
    # that read as integers past 3.
    for name, value in (("4", 4), ("negative", -1), ("2_40", 2 ** 40), ("real", 4.5), ("string", "7")):
        write("sprite_sheet", "format_%s.xml" % name, xml(dict(sprite_sheets()[0], metadata={"format": value})))
    gravity, radius = particle_systems()
    write("particle_plist", "gravity.xml", xml(gravity))
    write("particle_plist", "radius.bplist", binary(radius))
    write("particle_plist", "no_texture.xml", xml({k: v for k, v in radius.items() if k != "textureImageData"}))
    # Embedded textures past their limits: a 97 KB picture of 10000 x 10000 pixels, and gzip data
    # that inflates to 64 MiB.
    bomb = png(10000, 10000, 8, 0, [bytes(10000)] * 10000)
    write("particle_plist", "picture_bomb.xml",
          xml(dict(radius, textureImageData=base64.b64encode(gzip.compress(bomb, mtime=0)).decode())))
    write("particle_plist", "inflate_bomb.xml",
          xml(dict(radius, textureImageData=base64.b64encode(gzip.compress(bytes(64 << 20), mtime=0)).decode())))
    write("remote_notification", "alert_text.xml", xml({"aps": {"alert": "New App: Paint with light"}}))
    write("remote_notification", "alert_body.bplist", binary({"aps": {"alert": {"body": "A new paper", "badge": 1}}}))
    write("remote_notification", "alert_number.xml", xml({"aps": {"alert": 7}}))


if __name__ == "__main__":
    main()

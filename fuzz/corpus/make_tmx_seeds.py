#!/usr/bin/env python3
"""Writes the seed inputs of the tmx_parse fuzz target into fuzz/corpus/tmx_parse/: small maps
with plain, gzip and zlib layers, tilesets, tile and object properties, a few broken ones, maps
at and past the limits of tiles, layers, objects and properties, and maps whose layer cannot be
drawn.
Run from anywhere; the seeds are deterministic."""

import base64
import gzip
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "tmx_parse")

GIDS = struct.pack("<4I", 1, 2, 3, 4)


def b64(data):
    return base64.b64encode(data).decode()


def tmx_map(body, orientation="orthogonal"):
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<map version="1.0" orientation="{orientation}" width="2" height="2" tilewidth="32" tileheight="32">\n'
        f"{body}\n</map>\n"
    )


def layer(data, compression=None, extra=""):
    attribute = f' compression="{compression}"' if compression else ""
    return (f'<layer name="l" width="2" height="2"{extra}>'
            f'<data encoding="base64"{attribute}>{data}</data></layer>')


TILESET = ('<tileset name="t" firstgid="1" tilewidth="32" tileheight="32" spacing="2" margin="1">'
           '<image source="t.png"/><tile id="1"><properties><property name="p" value="v"/>'
           "</properties></tile></tileset>")
OBJECTS = ('<objectgroup name="g" x="1" y="1"><properties><property name="a" value="b"/></properties>'
           '<object name="o" type="t" x="3" y="4" width="5" height="6">'
           '<properties><property name="hp" value="3"/></properties></object></objectgroup>')

SEEDS = {
    "plain.tmx": tmx_map(TILESET + layer(b64(GIDS))),
    "gzip.tmx": tmx_map(layer(b64(gzip.compress(GIDS, mtime=0)), "gzip", ' opacity="0.5"')),
    "zlib.tmx": tmx_map(layer(b64(zlib.compress(GIDS)), "zlib", ' visible="0"'), "isometric"),
    "objects.tmx": tmx_map('<properties><property name="m" value="1"/></properties>' + OBJECTS, "hexagonal"),
    "short.tmx": tmx_map(layer(b64(GIDS[:12]))),
    "csv.tmx": tmx_map('<layer width="2" height="2"><data encoding="csv">1,2,3,4</data></layer>'),
    "external.tmx": tmx_map('<tileset firstgid="1" source="map.tmx"/>'),
    "broken.tmx": "<map><layer></map>",
    # Past the map's limits, refused as the layer starts whether or not data follows.
    "negative-layer.tmx": tmx_map('<layer name="l" width="-1" height="-1"/>'),
    "huge-layer.tmx": tmx_map('<layer name="l" width="4096" height="4096"/>'),
    "layers-past-map-tiles.tmx": tmx_map('<layer width="512" height="511"/><layer width="513" height="1"/>'),
    "too-many-layers.tmx": tmx_map("<layer/>" * 1025),
    "too-many-objects.tmx": tmx_map("<objectgroup>" + "<object/>" * 16385 + "</objectgroup>"),
    "too-many-properties.tmx": tmx_map('<properties>' + '<property name="p" value="v"/>' * 16385 + '</properties>'),
    # Maps the parser reads but whose layer cannot be drawn: refused, not an assertion.
    "tileset-without-image.tmx": tmx_map('<tileset name="t" firstgid="1" tilewidth="32" tileheight="32"/>'
                                         + layer(b64(GIDS))),
    "tileset-picture-missing.tmx": tmx_map(TILESET.replace("t.png", "absent.png") + layer(b64(GIDS))),
    "two-tilesets-in-a-layer.tmx": tmx_map(TILESET.replace('firstgid="1"', 'firstgid="3"') + layer(b64(GIDS))),
    "hexagonal-offset.tmx": tmx_map(TILESET + layer(b64(GIDS), extra=' x="1"'), "hexagonal"),
    "hexagonal-offset-in-y.tmx": tmx_map(TILESET + layer(b64(GIDS), extra=' y="1"'), "hexagonal"),
    "gids-below-the-only-tileset.tmx": tmx_map(TILESET.replace('firstgid="1"', 'firstgid="5"') + layer(b64(GIDS))),
    # A full layer of as many tiles as a map holds.
    "full-map.tmx": tmx_map(TILESET + '<layer name="l" width="512" height="512"><data encoding="base64" '
                            f'compression="zlib">{b64(zlib.compress(struct.pack("<I", 1) * 512 * 512, 9))}</data></layer>'),
}

os.makedirs(FOLDER, exist_ok=True)
for name, text in SEEDS.items():
    with open(os.path.join(FOLDER, name), "w") as f:
        f.write(text)

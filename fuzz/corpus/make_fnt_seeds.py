#!/usr/bin/env python3
"""Writes the seed inputs of the fnt_parse fuzz target into fuzz/corpus/fnt_parse/: a small
complete font with kerning, lines that are truncated, negative or out of range, and fonts that
are refused (no page, a page other than 0, no image name).
Run from anywhere; the seeds are deterministic."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "fnt_parse")

HEADER = (
    'info face="Seed" size=16 bold=0 italic=0 charset="" unicode=0 stretchH=100 smooth=1 aa=1 '
    "padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=16 base=13 scaleW=64 scaleH=32 pages=1 packed=0\n"
    'page id=0 file="seed.png"\n'
)


def char(code, x, y, w=8, h=12, xoffset=0, yoffset=2, xadvance=9):
    return (
        f"char id={code} x={x} y={y} width={w} height={h} xoffset={xoffset} yoffset={yoffset} "
        f"xadvance={xadvance} page=0 chnl=15\n"
    )


SEEDS = {
    "complete.fnt": HEADER
    + "chars count=3\n"
    + char(65, 0, 0)
    + char(86, 8, 0)
    + char(32, 16, 0, w=0, h=0, xadvance=5)
    + "kernings count=1\n"
    + "kerning first=65 second=86 amount=-2\n",
    "crlf.fnt": (HEADER + char(65, 0, 0)).replace("\n", "\r\n"),
    "truncated.fnt": HEADER + "char id=65 x=0 y=0 width=8\n" + "kerning first=65 second=\n",
    "negative.fnt": HEADER + char(-5, 0, 0) + "common lineHeight=-4 base=1 scaleW=8 scaleH=8 pages=1\n",
    "large_id.fnt": HEADER + char(2048, 0, 0),
    "two_pages.fnt": "common lineHeight=16 base=13 scaleW=64 scaleH=32 pages=2 packed=0\n",
    "big_page.fnt": "common lineHeight=16 base=13 scaleW=4096 scaleH=32 pages=1 packed=0\n",
    "no_file.fnt": "page id=0 file=\n",
    "huge_numbers.fnt": HEADER + "char id=66 x=99999999999999999999 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n",
    "empty.fnt": "",
    "no_page.fnt": HEADER.replace('page id=0 file="seed.png"\n', "") + char(65, 0, 0),
    "page_id_negative.fnt": 'page id=-1 file="seed.png"\n',
    "pages_zero.fnt": "common lineHeight=16 base=13 scaleW=64 scaleH=32 pages=0 packed=0\n",
    "empty_file_name.fnt": 'page id=0 file=""\n',
    "metrics_out_of_range.fnt": HEADER
    + char(65, 0, 0, xadvance=2147483647)
    + char(86, 8, 0, xoffset=-65537)
    + "kerning first=65 second=86 amount=2147483647\n"
    + "common lineHeight=2147483647 base=13 scaleW=64 scaleH=32 pages=1 packed=0\n",
    "padding.fnt": HEADER.replace("padding=0,0,0,0", "padding=1,2,3,4") + char(65, 0, 0),
    "padding_broken.fnt": HEADER.replace("padding=0,0,0,0", "padding=1,2,99999999999,") + char(65, 0, 0),
}


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for name, text in SEEDS.items():
        with open(os.path.join(FOLDER, name), "w", newline="") as out:
            out.write(text)


if __name__ == "__main__":
    main()

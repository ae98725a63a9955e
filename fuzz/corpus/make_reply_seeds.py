#!/usr/bin/env python3
"""Writes the seed inputs of the score_reply fuzz target into fuzz/corpus/score_reply/: post
replies, score lists and rank replies as the high-score server sends them, and a few broken ones.
Run from anywhere; the seeds are deterministic."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "score_reply")

SEEDS = {
    "post-ok": b"OK",
    "post-ranking": b"OK:ranking=12,score_updated=1",
    "post-odd-fields": b"OK:score_updated=no,junk,ranking=-4:ranking=9",
    "post-refused": b"ERROR: bad hash",
    "scores": b'{"scores":[{"cc_playername":"x","cc_score":5,"cc_ratio":0.5}],"more":true}',
    "scores-nulls": b'{"scores":[null,{"cc_playername":null,"cc_score":18446744073709551615}]}',
    "scores-nested": b'{"scores":[[[{"a":[true,false]}]]]}',
    "scores-not-array": b'{"scores":5}',
    "rank": b" \r\n\t42 \r\n",
    "rank-huge": b"rank 99999999999999999999",
}


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(FOLDER, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the seed inputs of the keychain_store and user_dirs fuzz targets into
fuzz/corpus/<target>/: keychain stores as XML and binary property lists (through the plist seed
script's encoders), and user-dirs files. Run from anywhere."""

import os

from make_plist_seeds import binary, write, xml


def main():
    store = {"count": 3, "token": "abc", "enabled": True}
    write("keychain_store", "counter.xml", xml(store))
    write("keychain_store", "counter.bplist", binary(store))
    write("keychain_store", "not_a_dictionary.xml", xml(["count", 1]))
    write("keychain_store", "empty", b"")
    write("keychain_store", "cut_short.xml", xml(store)[:70])
    write("user_dirs", "home_relative", b'XDG_DESKTOP_DIR="$HOME/Desktop"\nXDG_PICTURES_DIR="$HOME/Bilder"\n')
    write("user_dirs", "absolute", b'# comment\nXDG_PICTURES_DIR="/srv/pictures"\n')
    write("user_dirs", "relative_refused", b'XDG_PICTURES_DIR="pictures"\n')
    write("user_dirs", "unterminated", b'XDG_PICTURES_DIR="$HOME/a')
    write("user_dirs", "nul_in_value", b'# comment\nXDG_PICTURES_DIR="/srv/pictur\0\0\0Les"\n')


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the seed inputs of the layout_file fuzz target into fuzz/corpus/layout_file/: the
program's and the framework's own screen layouts, a few small files that are refused or that
name what is missing, and hostile ones: values of the wrong kind, scenes that name each other,
views nested a thousand deep, a value nested far deeper, and files just past the bounds on views
and on the length of a text or name. Run from anywhere."""

import glob
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
FOLDER = os.path.join(HERE, "layout_file")


def nested_views(depth):
    return '{"view": ' + '{"subviews": [' * (depth - 1) + "{}" + "]}" * (depth - 1) + "}"


def nested_value(depth):
    return '{"view": {"frame": ' + "[" * depth + "]" * depth + "}}"


def sibling_views(count):
    return '{"view": {"subviews": [' + ", ".join(["{}"] * count) + "]}}"


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for source in ("resources/layouts", "framework/resources/layouts"):
        for path in sorted(glob.glob(os.path.join(ROOT, source, "*.json"))):
            shutil.copyfile(path, os.path.join(FOLDER, os.path.basename(path)))
    small = {
        "not_json.json": b"{ view",
        "unknown_class.json": b'{"view": {"class": "NoSuchView", "frame": [0, 0, 10, 10]}}',
        "missing_image.json": b'{"view": {"class": "ImageView", "frame": [0, 0, 10, 10], "image": "none.png"}}',
        "scene_names_itself.json":
            b'{"initialScene": "a", "scenes": {"a": {"controller": "NavigationController", "rootScene": "a"}}}',
        "scenes_name_each_other.json":
            b'{"initialScene": "a", "scenes": {"a": {"controller": "NavigationController", "rootScene": "b"},'
            b' "b": {"controller": "NavigationController", "rootScene": "a"}}}',
        "class_not_a_name.json": b'{"view": {"class": 1}}',
        "scene_title_number.json": b'{"initialScene": "a", "scenes": {"a": {"controller": "ViewController", "title": 3}}}',
        "deep_views.json": nested_views(1000).encode(),
        "deep_value.json": nested_value(20000).encode(),
        "views_past_bound.json": sibling_views(1024).encode(),
        "label_past_bound.json": ('{"view": {"class": "Label", "text": "' + "w" * 4097 + '"}}').encode(),
        "key_past_bound.json": ('{"view": {}, "' + "k" * 4097 + '": 0}').encode(),
    }
    for name, data in small.items():
        with open(os.path.join(FOLDER, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

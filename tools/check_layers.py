#!/usr/bin/env python3
"""Fails when a source file includes a header of a layer above its own.

    tools/check_layers.py [SOURCE_DIR]

The layers, lowest first: host <- services <- geometry <- engine <- ui <- shell.
A file may include headers of its own layer and of the layers below it. An
include is placed by its path ("engine/div_data.h" is the engine's); a bare
name is looked up beside the including file first, then in the host's include
folders ("arx.h", "rx/acrx.h" are the host's). Folders outside the layers
(tests, bench, tools, resources) may include anything and are not read.
"""
import os
import re
import sys

LAYERS = ["host", "services", "geometry", "engine", "ui", "shell"]
RANK = {name: i for i, name in enumerate(LAYERS)}
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def host_include_dirs(top):
    """The folders the host's headers are included from."""
    dirs = [os.path.join(top, "host", "include"), os.path.join(top, "host")]
    return [d for d in dirs if os.path.isdir(d)]


def layer_of_path(top, path):
    rel = os.path.relpath(path, top).replace(os.sep, "/")
    first = rel.split("/", 1)[0]
    return first if first in RANK else None


def layer_of_include(top, including_file, name, host_dirs):
    """The layer a quoted include resolves to, or None when it is not one of ours."""
    first = name.split("/", 1)[0]
    if "/" in name and first in RANK and os.path.exists(os.path.join(top, name)):
        return first
    beside = os.path.normpath(os.path.join(os.path.dirname(including_file), name))
    if os.path.exists(beside):
        return layer_of_path(top, beside)
    if "/" in name and first in RANK:
        # A layer's header that does not exist (yet): placed by its path all the same.
        return first
    for d in host_dirs:
        if os.path.exists(os.path.join(d, name)):
            return "host"
    return None


def check(top):
    host_dirs = host_include_dirs(top)
    problems = []
    checked = 0
    for layer in LAYERS:
        root = os.path.join(top, layer)
        for folder, subdirs, files in os.walk(root):
            subdirs.sort()
            for f in sorted(files):
                if not f.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, f)
                checked += 1
                with open(path, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = layer_of_include(top, path, m.group(1), host_dirs)
                        if target is not None and RANK[target] > RANK[layer]:
                            rel = os.path.relpath(path, top)
                            problems.append(
                                f"{rel}:{number}: {layer} includes \"{m.group(1)}\" of {target}, "
                                f"a layer above it")
    return checked, problems


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                          os.path.join(os.path.dirname(__file__), ".."))
    checked, problems = check(top)
    if checked == 0:
        print(f"check_layers: no sources under {top}", file=sys.stderr)
        return 2
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"check_layers: {len(problems)} include(s) point up "
              f"(layers, lowest first: {' <- '.join(LAYERS)})", file=sys.stderr)
        return 1
    print(f"check_layers: {checked} files, every include points down or sideways")
    return 0


if __name__ == "__main__":
    sys.exit(main())

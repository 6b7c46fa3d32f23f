#!/usr/bin/env python3
"""Prints the build folder that a ctest command line runs in: the folder of
--test-dir, else the binaryDir of the configure preset behind its --preset.
Prints nothing when the command line names neither, or the preset is not
found in CMakePresets.json.
  ctest_build_dir.py SOURCE_DIR ctest ARGS..."""
import json
import os
import sys


def option(args, names):
    for i, a in enumerate(args):
        for name in names:
            if a == name and i + 1 < len(args):
                return args[i + 1]
            if a.startswith(name + "="):
                return a[len(name) + 1:]
    return None


def find(presets, name, key):
    """The preset's own value of key, else the first that it inherits."""
    preset = next((p for p in presets if p.get("name") == name), None)
    if preset is None:
        return None
    if key in preset:
        return preset[key]
    inherits = preset.get("inherits", [])
    for parent in [inherits] if isinstance(inherits, str) else inherits:
        value = find(presets, parent, key)
        if value is not None:
            return value
    return None


def main():
    source, args = os.path.abspath(sys.argv[1]), sys.argv[3:]
    test_dir = option(args, ["--test-dir"])
    if test_dir:
        print(os.path.abspath(test_dir))
        return
    preset = option(args, ["--preset"])
    if not preset:
        return
    try:
        with open(os.path.join(source, "CMakePresets.json")) as f:
            presets = json.load(f)
    except (OSError, ValueError):
        return
    configure = find(presets.get("testPresets", []), preset, "configurePreset")
    binary = configure and find(presets.get("configurePresets", []), configure, "binaryDir")
    if not binary:
        return
    for macro, value in (("${sourceDir}", source), ("${sourceParentDir}", os.path.dirname(source)),
                         ("${sourceDirName}", os.path.basename(source)), ("${presetName}", configure)):
        binary = binary.replace(macro, value)
    if "$" not in binary:
        print(os.path.normpath(os.path.join(source, binary)))


main()

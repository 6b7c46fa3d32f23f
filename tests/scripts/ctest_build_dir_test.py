#!/usr/bin/env python3
"""Which build folder scripts/ctest_build_dir.py finds for a ctest command
line, against a small CMakePresets.json of its own."""
import json
import os
import subprocess
import sys
import tempfile

script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "ctest_build_dir.py")
presets = {
    "version": 6,
    "configurePresets": [
        {"name": "base", "hidden": True, "binaryDir": "${sourceDir}/out/${presetName}"},
        {"name": "plain", "binaryDir": "${sourceDir}/build"},
        {"name": "derived", "inherits": "base"},
        {"name": "relative", "binaryDir": "rel"},
        {"name": "odd", "binaryDir": "$env{HOME}/b"},
    ],
    "testPresets": [
        {"name": "plain", "configurePreset": "plain"},
        {"name": "checked-like", "inherits": ["plain-test-base"]},
        {"name": "plain-test-base", "hidden": True, "configurePreset": "derived"},
        {"name": "relative", "configurePreset": "relative"},
        {"name": "odd", "configurePreset": "odd"},
    ],
}

with tempfile.TemporaryDirectory() as source:
    with open(os.path.join(source, "CMakePresets.json"), "w") as f:
        json.dump(presets, f)
    cases = [  # arguments after ctest, the folder expected ("" for none)
        (["--preset", "plain"], source + "/build"),
        (["--preset=plain", "-R", "x"], source + "/build"),
        (["--preset", "checked-like"], source + "/out/derived"),
        (["--preset", "relative"], source + "/rel"),
        (["--preset", "odd"], ""),
        (["--preset", "missing"], ""),
        (["-R", "x"], ""),
        (["--test-dir", "/tmp/elsewhere", "--preset", "plain"], "/tmp/elsewhere"),
        (["--test-dir", "sub/dir"], os.path.join(source, "sub/dir")),
    ]
    failed = 0
    for args, expected in cases:
        got = subprocess.run([sys.executable, script, source, "ctest"] + args, cwd=source,
                             capture_output=True, text=True, check=False).stdout.strip()
        if got != expected:
            print("FAILED: ctest %s: '%s', expected '%s'" % (" ".join(args), got, expected))
            failed = 1
    if not failed:
        print("ctest_build_dir: %d cases passed" % len(cases))
    sys.exit(failed)

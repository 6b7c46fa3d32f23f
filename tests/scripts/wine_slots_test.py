#!/usr/bin/env python3
"""The slots that scripts/with-wine.sh makes, as it names them to CTest (the
file of resources in VARNEL_WINE_SLOT_SPEC) and to scripts/wine-in-slot.sh
(VARNEL_WINE_SLOT_<n>_DISPLAY and _PREFIX): each slot offered to one test at
a time, each with a display and a prefix of its own. With a slot offered
twice, CTest runs two tests in it whenever its parallel level passes the
number of slots. Stand-ins for Xvfb and Wine's programs on the PATH make the
run take a moment; the command it runs writes down what it was given."""
import json
import os
import shutil
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "with-wine.sh")
CORES = int(subprocess.run(["nproc"], capture_output=True, text=True, check=True).stdout)

STAND_INS = {
    # Names its display, the number being its own process id, and runs until stopped.
    "Xvfb": 'echo "$$" >&3\nexec sleep 300\n',
    "wineboot": 'touch "$WINEPREFIX/system.reg"\n',
    "wineserver": "exit 0\n",
    "wine": "exit 0\n",
    # The command under with-wine.sh, as `ctest` or as any other command.
    "ctest": 'cp "$VARNEL_WINE_SLOT_SPEC" "$OUT/slots.json"\nenv >"$OUT/env"\n',
}


class Slots(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.bin = os.path.join(self.dir, "bin")
        os.mkdir(self.bin)
        for name, body in STAND_INS.items():
            path = os.path.join(self.bin, name)
            with open(path, "w") as f:
                f.write("#!/usr/bin/env bash\n" + body)
            os.chmod(path, 0o755)
        shutil.copy(os.path.join(self.bin, "ctest"), os.path.join(self.bin, "other-command"))

    def run_under(self, command, environment):
        """The file of slots and the environment that the command was given."""
        out = tempfile.mkdtemp(dir=self.dir)
        env = {"PATH": self.bin + os.pathsep + "/usr/bin:/bin", "OUT": out,
               "VARNEL_BUILD_DIR": os.path.join(out, "build"), **environment}
        run = subprocess.run(["bash", SCRIPT, os.path.join(self.bin, command)], env=env,
                             capture_output=True, text=True, timeout=120)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        with open(os.path.join(out, "slots.json")) as f:
            slots = json.load(f)
        with open(os.path.join(out, "env")) as f:
            given = dict(line.split("=", 1) for line in f.read().splitlines() if "=" in line)
        return slots, given

    def test_each_slot_offered_once_with_a_display_and_a_prefix_of_its_own(self):
        # name | command | environment | slots | CTest's parallel level, if it sets one
        cases = [
            ("ctest, slots as asked", "ctest", {"VARNEL_WINE_SLOTS": "3"}, 3, CORES + 3),
            ("ctest, a slot for each core up to eight", "ctest", {}, min(CORES, 8), CORES + min(CORES, 8)),
            ("ctest on a display of the caller's: one slot", "ctest", {"DISPLAY": ":7"}, 1, CORES + 1),
            ("any other command: one slot", "other-command", {}, 1, None),
        ]
        for name, command, environment, count, parallel in cases:
            with self.subTest(name):
                slots, given = self.run_under(command, environment)
                self.assertEqual(slots["version"], {"major": 1, "minor": 0})
                (local,) = slots["local"]
                self.assertEqual(sorted(local), ["cpu", "wine"])
                self.assertEqual(local["wine"], [{"id": f"s{i}", "slots": 1} for i in range(count)])
                # The host's computing tests (lint) take a core each.
                self.assertEqual(local["cpu"], [{"id": "cores", "slots": CORES}])

                displays = [given.get(f"VARNEL_WINE_SLOT_{i}_DISPLAY") for i in range(count)]
                prefixes = [given.get(f"VARNEL_WINE_SLOT_{i}_PREFIX") for i in range(count)]
                self.assertNotIn(None, displays + prefixes, given)
                self.assertNotIn(f"VARNEL_WINE_SLOT_{count}_DISPLAY", given)
                self.assertEqual(len(set(prefixes)), count, prefixes)
                for prefix in prefixes:
                    self.assertTrue(os.path.isfile(os.path.join(prefix, "system.reg")), prefix)
                if "DISPLAY" in environment:
                    self.assertEqual(displays, [environment["DISPLAY"]])
                else:
                    self.assertEqual(len(set(displays)), count, displays)
                # The command itself runs in slot 0.
                self.assertEqual(given["DISPLAY"], displays[0])
                self.assertEqual(given["WINEPREFIX"], prefixes[0])
                self.assertEqual(given.get("CTEST_PARALLEL_LEVEL"), None if parallel is None else str(parallel))


if __name__ == "__main__":
    unittest.main()

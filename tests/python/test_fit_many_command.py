#!/usr/bin/python3
"""korvelan fit-many on a grouped table and on several files: one JSON line
per group in input order, the figures of fit on the group alone, the exit
code the highest of the groups'."""

import json
import os
import subprocess
import tempfile
import unittest

import numpy as np

BINARY = os.environ["KORVELAN_BINARY"]
DECAY = "amp*EXP(-k*X)+c"


def run(*args, stdin=None):
    out = subprocess.run([BINARY, *args], capture_output=True, text=True, input=stdin)
    return out.returncode, [json.loads(l) for l in out.stdout.splitlines()], out.stderr


class FitManyCommandTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        rng = np.random.default_rng(5)
        self.x = np.linspace(0, 4, 25)
        self.curves = {g: a * np.exp(-0.9 * self.x) + 0.1 + rng.normal(0, 0.01, self.x.size)
                       for g, a in (("b", 2.0), ("a", 3.0), ("10", 1.5))}

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write_grouped(self, name, groups, header=True, sep=" "):
        with open(self.path(name), "w") as f:
            if header:
                f.write(sep.join(["name", "t", "v"]) + "\n")
            # Interleaved rows: a group is its rows wherever they are.
            for i in range(self.x.size):
                for g in groups:
                    f.write(sep.join([g, repr(self.x[i]), repr(self.curves[g][i])]) + "\n")
        return self.path(name)

    def fit_alone(self, g, *options):
        single = self.path(f"single-{g}.txt")
        np.savetxt(single, np.column_stack([self.x, self.curves[g]]), fmt="%.17g")
        code, lines, _ = run("fit", single, DECAY, "--start", "amp=1,k=1,c=0", "--json", *options)
        return code, lines[0]

    def test_groups_by_name_and_by_number(self):
        table = self.write_grouped("grouped.txt", ["b", "a", "10"])
        for group in ("name", "1"):
            with self.subTest(group=group):
                code, lines, err = run("fit-many", table, DECAY, "--group", group, "--start",
                                       "amp=1,k=1,c=0")
                self.assertEqual(code, 0, err)
                self.assertEqual([l["group"] for l in lines], ["b", "a", "10"])
                for line in lines:
                    alone_code, alone = self.fit_alone(line["group"])
                    self.assertEqual(line["exit_code"], alone_code)
                    self.assertEqual(line["coefficients"], alone["coefficients"])
                    self.assertEqual(line["rss"], alone["rss"])

    def test_each_line_has_the_fit_commands_fields_and_uncertainties(self):
        table = self.write_grouped("grouped.txt", ["b", "a"])
        options = ("--band", "0.9", "--band-x", "1,2", "--profile")
        code, lines, err = run("fit-many", table, DECAY, "--group", "name", "--start",
                               "amp=1,k=1,c=0", *options)
        self.assertEqual(code, 0, err)
        for line in lines:
            _, alone = self.fit_alone(line["group"], *options)
            self.assertEqual(set(line) - {"group", "exit_code"}, set(alone))
            for key in ("aic", "bic", "band", "profile"):
                self.assertEqual(line[key], alone[key], key)

    def test_separators_decimal_commas_and_standard_input(self):
        expected = {}
        for g in ("b", "a"):
            expected[g] = self.fit_alone(g)[1]["coefficients"]
        semicolons = self.write_grouped("semi.csv", ["b", "a"], sep=";")
        with open(semicolons) as f:
            text = f.read()
        # The same numbers with a decimal comma, which ";" tables take.
        commas = self.path("commas.csv")
        with open(commas, "w") as f:
            f.write(text.replace(".", ","))
        for args, stdin in [((semicolons,), None), ((commas,), None), (("-",), text)]:
            with self.subTest(args=args):
                code, lines, err = run("fit-many", *args, DECAY, "--group", "name", "--start",
                                       "amp=1,k=1,c=0", stdin=stdin)
                self.assertEqual(code, 0, err)
                self.assertEqual({l["group"]: l["coefficients"] for l in lines}, expected)

    def test_several_files_and_the_highest_exit_code(self):
        good = self.path("good.txt")
        np.savetxt(good, np.column_stack([self.x, self.curves["a"]]), fmt="%.17g")
        short = self.path("short.txt")
        np.savetxt(short, np.column_stack([self.x[:2], self.curves["a"][:2]]), fmt="%.17g")
        code, lines, _ = run("fit-many", good, short, good, DECAY, "--start", "amp=1,k=1,c=0")
        self.assertEqual([l["group"] for l in lines], [good, short, good])
        self.assertEqual([l["exit_code"] for l in lines], [0, 12, 0])
        self.assertEqual(lines[1]["status"], "refused")
        self.assertEqual(code, 12)
        self.assertEqual(lines[0]["coefficients"], lines[2]["coefficients"])

    def test_refusals(self):
        table = self.write_grouped("g.csv", ["a", "b"], sep=",")
        cases = [
            (["fit-many", table, DECAY, "--group", "nothere"], 2),
            (["fit-many", table, DECAY, "--group"], 2),
            (["fit-many", table, table, DECAY, "--group", "1"], 2),
            (["fit-many", self.path("missing.txt"), DECAY, "--group", "1"], 3),
            (["fit-many", table, "amp*-k", "--group", "1"], 5),
            (["fit-many", table, DECAY, "--group", "1", "--save", "x.COE"], 2),
        ]
        for args, code in cases:
            with self.subTest(args=args[3:]):
                got, _, err = run(*args)
                self.assertEqual(got, code, err)
                self.assertIn("korvelan :", err)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/python3
"""The README's Python example, run as it is written (it asserts its own
results)."""

import os
import pathlib
import re
import unittest

README = pathlib.Path(os.environ.get("KORVELAN_SOURCE_DIR",
                                     pathlib.Path(__file__).resolve().parents[2])) / "README.md"


class ReadmeTest(unittest.TestCase):
    def test_python_example_runs(self):
        text = README.read_text(encoding="utf-8")
        section = text[text.index("\n## Python\n"):]
        blocks = re.findall(r"```python\n(.*?)```", section, re.S)
        self.assertTrue(blocks)
        scope = {}
        exec(compile(blocks[0], "README.md", "exec"), scope)
        self.assertIn("result", scope)
        self.assertEqual(scope["result"].status, "converged")


if __name__ == "__main__":
    unittest.main()

"""The check that keeps the libraries in their levels must really object."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "tools" / "check_levels.py"

CASES = [
    ("gfx/a.cpp", '"base/a.h"', True),
    ("gfx/a.cpp", '"gfx/b.h"', True),
    ("platform/qt/a.cpp", "<QWidget>", True),
    ("gfx/a.h", '"media/a.h"', False),
    ("gui/a.cpp", "<engine/a.h>", False),
    ("base/a.cpp", '"../gfx/a.h"', False),
    ("gui/a.cpp", "<QWidget>", False),
    ("engine/mesh/a.cpp", '"engine/layer/a.h"', False),
]


class CheckLevels(unittest.TestCase):
    def test_includes(self):
        for source, header, allowed in CASES:
            with self.subTest(source=source, header=header), tempfile.TemporaryDirectory() as root:
                path = Path(root, source)
                path.parent.mkdir(parents=True)
                path.write_text(f"#include {header}\n")
                result = subprocess.run([sys.executable, CHECK, root], capture_output=True)
                self.assertEqual(result.returncode == 0, allowed)


if __name__ == "__main__":
    unittest.main()

"""What a command leaves running goes to reap-orphans, which waits for it and then exits as the command did. Without
it, a test program's sweeper outlives the program and goes to the first process of its namespace, which in a minimal
container never reaps it."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

REAPER = Path(__file__).resolve().parents[2] / "scripts" / "reap-orphans"

# A process that the command's child leaves behind, as a test program leaves its sweeper: after a moment it writes
# down its parent, which is whoever took it once its own parent had gone.
ORPHAN = "import os, sys, time; time.sleep(0.5); open(sys.argv[1], 'w').write(str(os.getppid()))"


class ReapOrphans(unittest.TestCase):
    def test_waits_for_what_the_command_leaves_and_ends_as_it_did(self):
        for ending, code in [("exit 3", 3), ("kill -TERM $$", 128 + 15), ("true", 0)]:
            with self.subTest(ending=ending), tempfile.TemporaryDirectory() as folder:
                parent = Path(folder, "parent")
                command = f'( "$0" -c "$1" "$2" & ); {ending}'
                reaper = subprocess.Popen([REAPER, "sh", "-c", command, sys.executable, ORPHAN, parent])
                self.assertEqual(reaper.wait(), code)
                # It was there when the reaper had ended, so the reaper had waited for it, and it was the reaper's.
                self.assertEqual(parent.read_text(), str(reaper.pid))

    def test_a_command_that_cannot_start_fails_as_a_shell_says(self):
        result = subprocess.run([REAPER, "/nonexistent/command"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 127)
        self.assertIn("/nonexistent/command", result.stderr)


if __name__ == "__main__":
    unittest.main()

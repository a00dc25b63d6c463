"""What a command leaves running goes to reap-orphans, which waits for it and then exits as the command did. Without
it, a test program's sweeper outlives the program and goes to the first process of its namespace, which in a minimal
container never reaps it."""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

REAPER = Path(__file__).resolve().parents[2] / "scripts" / "reap-orphans"

# A process that the command's child leaves behind, as a test program leaves its sweeper: after a moment it writes
# down its parent, which is whoever took it once its own parent had gone.
ORPHAN = "import os, sys, time; time.sleep(0.5); open(sys.argv[1], 'w').write(str(os.getppid()))"

# An orphan that outlasts the reaper's patience, unless a signal ends it, which it writes down. Once it can take one,
# it writes its number beside.
LINGERER = """
import os, signal, sys, time
def stop(number, frame):
    open(sys.argv[1], "w").write(str(number))
    sys.exit(0)
for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
    signal.signal(number, stop)
open(sys.argv[1] + ".pid", "w").write(str(os.getpid()))
time.sleep(60)
"""


def children_of(parent):
    found = set()
    for entry in os.listdir("/proc"):
        try:
            with open(f"/proc/{entry}/stat") as stat:
                if int(stat.read().rsplit(")", 1)[1].split()[1]) == parent:
                    found.add(int(entry))
        except (OSError, ValueError, IndexError):
            continue
    return found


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

    def test_a_signal_while_it_waits_for_what_was_left_goes_to_that_and_ends_the_reaper(self):
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal=number.name), tempfile.TemporaryDirectory() as folder:
                got = Path(folder, "got")
                command = '( "$0" -c "$1" "$2" & ); true'
                reaper = subprocess.Popen([REAPER, "sh", "-c", command, sys.executable, LINGERER, got])
                try:
                    # Once the command is gone, the lingerer is all that the reaper has.
                    pid = Path(f"{got}.pid")
                    for _ in range(600):
                        if pid.exists() and pid.read_text() and children_of(reaper.pid) == {int(pid.read_text())}:
                            break
                        time.sleep(0.05)
                    reaper.send_signal(number)
                    # It used to let the signal pass and wait the whole 15 seconds, then end as the command had.
                    self.assertEqual(reaper.wait(timeout=10), -number)
                finally:
                    reaper.kill()
                    reaper.wait()
                self.assertEqual(got.read_text(), str(int(number)))

    def test_a_command_that_cannot_start_fails_as_a_shell_says(self):
        result = subprocess.run([REAPER, "/nonexistent/command"], capture_output=True, text=True)
        self.assertEqual(result.returncode, 127)
        self.assertIn("/nonexistent/command", result.stderr)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Fails when a library includes a header of another library on its own level or a higher one.

Usage: check_levels.py SOURCE_FOLDER
"""

import posixpath
import re
import sys
from pathlib import Path

LEVELS = {
    "base": 0, "portable": 0, "archive": 0,
    "gfx": 1, "figure": 1,
    "media": 2, "platform": 2,
    "engine": 3, "gui": 3, "raster3d": 3,
    "script": 4, "publish": 4, "library": 4,
    "app": 5,
}

# The engine's ground floor knows nothing of what is built on it.
GROUND_FLOOR = ("engine/anim/", "engine/draw/", "engine/mesh/", "engine/skeleton/", "engine/mesh3d/")
ABOVE_GROUND_FLOOR = ("engine/layer/", "engine/document/")

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*["<]([^">]+)[">]', re.MULTILINE)


def objection(source, header):
    """Why `source` may not include `header` (both given from the source folder), or None."""
    if ".." in header.split("/"):
        return "includes are written from src/"
    header = posixpath.normpath(header)
    user, used = source.split("/")[0], header.split("/")[0]
    if re.match(r"Q[A-Zt]", header) and user != "platform":
        return "Qt belongs to platform"
    if used in LEVELS and used != user and LEVELS[used] >= LEVELS[user]:
        return f"{user} (level {LEVELS[user]}) may not use {used} (level {LEVELS[used]})"
    if source.startswith(GROUND_FLOOR) and header.startswith(ABOVE_GROUND_FLOOR):
        return "the engine's ground floor may not use layers or the document"
    return None


def faults(root):
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".inc"):
            continue
        source = path.relative_to(root).as_posix()
        if source.split("/")[0] not in LEVELS:
            yield f"{path}:1: error: this library has no level"
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            if reason := objection(source, match[1]):
                line = text.count("\n", 0, match.start()) + 1
                yield f"{path}:{line}: error: {match[1]}: {reason}"


if __name__ == "__main__":
    sys.exit("\n".join(faults(Path(sys.argv[1]))) or 0)

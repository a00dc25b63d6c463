#!/usr/bin/env python3
"""Writes the English strings file, which is also the starting point of a translation.

    collect_strings.py OUTPUT SOURCE...

A source is a file of "/Key/Path=Text" lines, or a folder whose C++ and Lua files hold such texts as literals.
A key is left out when a line cannot hold its text, or when the sources give it several: each use then keeps its own.
"""

import ast
import re
import sys
from collections import defaultdict
from pathlib import Path

LITERAL = r'"(?:[^"\\\n]|\\.)*"'
# Comments and character literals are matched only so that the quotes in them start nothing.
CPP_TOKENS = re.compile(rf"//[^\n]*|/\*.*?\*/|'(?:[^'\\\n]|\\.)'|(?P<text>(?:{LITERAL}\s*)+)(?P<more>\+)?", re.S)
LUA_TOKENS = re.compile(
    rf"--\[\[.*?\]\]|--[^\n]*|'(?:[^'\\\n]|\\.)*'|(?P<text>{LITERAL}(?:\s*\.\.\s*{LITERAL})*)\s*(?P<more>\.\.)?", re.S
)
TOKENS = {".cpp": CPP_TOKENS, ".h": CPP_TOKENS, ".lua": LUA_TOKENS}
ENTRY = re.compile(r"(/[\w/. -]+)=(.+)", re.S)


def unquoted(literal):
    """An escape stands for one byte of the UTF-8."""
    ascii_only = re.sub(r"[^\x00-\x7f]", lambda match: "".join(f"\\x{byte:02x}" for byte in match[0].encode()), literal)
    ascii_only = re.sub(r"\\u(\w{4})", lambda match: repr(chr(int(match[1], 16)).encode())[2:-1], ascii_only)
    return ast.literal_eval("b" + ascii_only)


def literals_of(path):
    for token in TOKENS[path.suffix].finditer(path.read_text(encoding="utf-8")):
        # A text that goes on with an expression is known only when the program runs.
        if token["text"] and token["text"].startswith('"/') and not token["more"]:
            yield b"".join(map(unquoted, re.findall(LITERAL, token["text"]))).decode()


def texts_of(source):
    if source.is_file():
        yield from source.read_text(encoding="utf-8").splitlines()
    for path in source.rglob("*"):
        if path.suffix in TOKENS:
            yield from literals_of(path)
        elif path.name == "_tool_list.txt":
            yield from re.findall(r'"(/[^"\n]*)"', path.read_text(encoding="utf-8"))


def main(output, *sources):
    defaults = defaultdict(set)
    for source in sources:
        for entry in filter(None, map(ENTRY.fullmatch, texts_of(Path(source)))):
            defaults[entry[1]].add(entry[2])
    lines = [f"{key}={text}" for key, texts in sorted(defaults.items()) if len(texts) == 1 for text in texts]
    Path(output).write_text("".join(line + "\n" for line in lines if not re.search(r"[\r\n]", line)), encoding="utf-8")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(*sys.argv[1:])

#!/usr/bin/env python3
"""Builds a manual: Markdown chapters become one HTML page, which headless Chromium prints to PDF.

    build_manual.py CHROMIUM OUTPUT.pdf CHAPTER.md...

Knows the Markdown that the guide uses: headings, paragraphs, lists, pipe tables, pictures, links, `code`, **bold**
and *emphasis*. Pictures are found relative to their chapter.
"""

import html
import os
import re
import subprocess
import sys
import tempfile

STYLE = """
@page { size: A4; margin: 20mm 18mm; }
body { font-family: "DejaVu Sans", sans-serif; font-size: 10.5pt; line-height: 1.45; color: #23263a; }
h1 { font-size: 22pt; color: #2b2d42; border-bottom: 3px solid #f0b73e; padding-bottom: 4pt; margin-top: 0; }
h1.chapter { page-break-before: always; }
h2 { font-size: 14pt; color: #2b2d42; margin-top: 18pt; break-after: avoid; page-break-after: avoid; }
table, img { break-inside: avoid; }
img { max-width: 100%; border: 1px solid #c9c9d3; margin: 6pt 0; }
code { font-family: "DejaVu Sans Mono", monospace; font-size: 9.5pt; background: #f1f1f5; padding: 0 2pt; }
table { border-collapse: collapse; width: 100%; margin: 6pt 0; }
th, td { border: 1px solid #c9c9d3; padding: 3pt 6pt; text-align: left; vertical-align: top; }
th { background: #eef0f7; }
li { margin: 2pt 0; }
"""


def inline(text, folder):
    text = html.escape(text, quote=False)
    text = re.sub(r"`([^`]+)`", r"<code>\1</code>", text)
    text = re.sub(r"!\[([^\]]*)\]\(([^)]+)\)",
                  lambda m: '<img alt="%s" src="file://%s">' % (m[1], os.path.abspath(os.path.join(folder, m[2]))),
                  text)
    text = re.sub(r"\[([^\]]+)\]\(([^)]+)\)", r'<a href="\2">\1</a>', text)
    text = re.sub(r"\*\*([^*]+)\*\*", r"<strong>\1</strong>", text)
    return re.sub(r"\*([^*]+)\*", r"<em>\1</em>", text)


def table(rows, folder):
    cells = [[c.strip() for c in row.strip().strip("|").split("|")] for row in rows]
    head, body = cells[0], [row for row in cells[1:] if not all(re.fullmatch(r":?-+:?", c) for c in row)]
    out = ["<table><tr>" + "".join("<th>%s</th>" % inline(c, folder) for c in head) + "</tr>"]
    out += ["<tr>" + "".join("<td>%s</td>" % inline(c, folder) for c in row) + "</tr>" for row in body]
    return "\n".join(out) + "</table>"


def blocks(lines):
    """Groups the lines into blocks: runs of lines that belong together, split at blank lines and headings."""
    block = []
    for line in lines:
        if not line.strip() or line.startswith("#"):
            if block:
                yield block
            block = []
            if line.startswith("#"):
                yield [line]
            continue
        block.append(line)
    if block:
        yield block


def list_items(block):
    items = []
    for line in block:
        if re.match(r"\s*(- |\d+\. )", line):
            items.append(re.sub(r"^\s*(- |\d+\. )", "", line))
        else:
            items[-1] += " " + line.strip()
    return items


def chapter(path, first):
    folder = os.path.dirname(path)
    with open(path, encoding="utf-8") as source:
        lines = source.read().splitlines()
    out = []
    for block in blocks(lines):
        head = block[0]
        if head.startswith("#"):
            level = len(head) - len(head.lstrip("#"))
            extra = ' class="chapter"' if level == 1 and not first else ""
            out.append("<h%d%s>%s</h%d>" % (level, extra, inline(head.lstrip("#").strip(), folder), level))
        elif head.startswith("|"):
            out.append(table(block, folder))
        elif re.match(r"(- |\d+\. )", head):
            tag = "ul" if head.startswith("- ") else "ol"
            out.append("<%s>%s</%s>" % (tag, "".join("<li>%s</li>" % inline(i, folder) for i in list_items(block)),
                                        tag))
        else:
            out.append("<p>%s</p>" % inline(" ".join(line.strip() for line in block), folder))
    return "\n".join(out)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    chromium, output, chapters = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3:]
    body = "\n".join(chapter(path, index == 0) for index, path in enumerate(chapters))
    page = '<!DOCTYPE html><html><head><meta charset="utf-8"><style>%s</style></head><body>%s</body></html>' % (
        STYLE, body)
    with tempfile.TemporaryDirectory() as scratch:
        page_path = os.path.join(scratch, "manual.html")
        with open(page_path, "w", encoding="utf-8") as target:
            target.write(page)
        printed = os.path.join(scratch, "manual.pdf")
        # Chromium keeps a profile and caches; here they live and die with the scratch folder.
        subprocess.run([chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-pdf-header-footer",
                        "--user-data-dir=" + os.path.join(scratch, "profile"), "--print-to-pdf=" + printed,
                        "file://" + page_path], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=dict(os.environ, HOME=scratch))
        if not os.path.getsize(printed):
            sys.exit("build_manual.py: Chromium printed nothing")
        os.makedirs(os.path.dirname(output), exist_ok=True)
        write_beside(printed, output)


def write_beside(source, output):
    """Writes a temporary sibling, flushed, then renames it over the target."""
    temporary = output + ".part"
    with open(source, "rb") as reader, open(temporary, "wb") as writer:
        writer.write(reader.read())
        writer.flush()
        os.fsync(writer.fileno())
    os.replace(temporary, output)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the sample documents as RTF from their readable sources.

Each file text/<archive>/<title>.txt becomes <archive>/<title>.rtf; the title is the entry name in
the archive. The RTF is shaped as Windows word processors write it: code page 1254, Tahoma, WordPad
bullet and number lists, Word tables with borders.

Source markup, one block per paragraph (blocks are separated by blank lines; the lines of a block
are joined with a blank):
  # Heading            document heading (bold, large, coloured)
  ## Heading           section heading (bold, larger)
  - item               bullet list item (one line each, consecutive lines form one list)
  1. item              numbered list item (any number; numbering starts at 1 for each list)
  > text               note (italic, indented)
  | a | b | c |        table row; a row of dashes "|---|---|" marks the row above as header
  @cols 1000 5000 ...  widths of the next table's columns in twips
  text                 plain paragraph
Inside any text, **bold** and __italic__ are kept. Table cells that hold an amount are set flush
right; a row whose first cell starts with "**" is drawn bold as a whole.

--check compares the committed .rtf files with what would be written and fails on any difference.
"""
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
ARCHIVES = ["qztkp", "qzmtb", "qzhp", "benim", "yardim"]

HEADER = (
    "{\\rtf1\\ansi\\ansicpg1254\\deff0\\deflang1055"
    "{\\fonttbl{\\f0\\fnil\\fcharset162 Tahoma;}{\\f1\\fnil\\fcharset2 Symbol;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue128;\\red128\\green0\\blue0;\\red0\\green0\\blue0;\\red230\\green230\\blue230;}\r\n"
    "\\viewkind4\\uc1"
)
BODY = "\\pard\\lang1055\\f0\\fs20 "
AMOUNT = re.compile(r"^\(?-?[\d.]+(,\d+)?\)?$")
TEXT_WIDTH = 9000  # twips across an A4 page with the default margins


def escape(text):
    out = []
    for ch in text:
        if ch in "\\{}":
            out.append("\\" + ch)
        elif ch == "\t":
            out.append("\\tab ")
        elif ord(ch) < 128:
            out.append(ch)
        else:
            code = ch.encode("cp1254")  # raises on a letter the code page lacks
            out.append("\\'%02x" % code[0])
    return "".join(out)


def inline(text):
    """Escapes text and turns **bold** and __italic__ into RTF toggles."""
    parts = re.split(r"(\*\*|__)", text)
    out, bold, italic = [], False, False
    for p in parts:
        if p == "**":
            bold = not bold
            out.append("\\b " if bold else "\\b0 ")
        elif p == "__":
            italic = not italic
            out.append("\\i " if italic else "\\i0 ")
        else:
            out.append(escape(p))
    s = "".join(out)
    if bold:
        s += "\\b0 "
    if italic:
        s += "\\i0 "
    return s


def wrap(rtf, width=100):
    """Breaks long RTF lines at blanks, as word processors do; readers ignore the line breaks."""
    lines = []
    for line in rtf.split("\r\n"):
        while len(line) > width:
            cut = line.rfind(" ", 0, width)
            if cut <= 0:
                break
            lines.append(line[: cut + 1])
            line = line[cut + 1 :]
        lines.append(line)
    return "\r\n".join(lines)


def cells_of(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def table(rows, header_rows, widths):
    ncols = max(len(r) for r in rows)
    if not widths or len(widths) != ncols:
        longest = [max(len(r[i]) if i < len(r) else 0 for r in rows) for i in range(ncols)]
        total = sum(max(l, 4) for l in longest)
        widths = [max(l, 4) * TEXT_WIDTH // total for l in longest]
    out = []
    border = "\\brdrs\\brdrw10 "
    for n, row in enumerate(rows):
        row = row + [""] * (ncols - len(row))
        bold_row = n in header_rows or row[0].startswith("**")
        defs = "\\trowd\\trgaph70\\trleft-70"
        defs += "\\trbrdrl" + border + "\\trbrdrt" + border + "\\trbrdrr" + border + "\\trbrdrb" + border
        x = -70
        for w in widths:
            x += w
            defs += "\\clbrdrl" + border + "\\clbrdrt" + border + "\\clbrdrr" + border + "\\clbrdrb" + border
            if n in header_rows:
                defs += "\\clcbpat4"
            defs += "\\cellx%d" % x
        out.append(defs)
        cells = []
        for col, c in enumerate(row):
            plain = c.replace("**", "")
            # Codes stand in the first column; amounts in the others go flush right.
            align = "\\qr" if col > 0 and plain and AMOUNT.match(plain) else ("\\qc" if n in header_rows else "\\ql")
            body = inline(plain) if bold_row else inline(c)
            if bold_row:
                body = "\\b " + body + "\\b0 "
            cells.append("\\pard\\intbl" + align + "\\f0\\fs18 " + body + "\\cell")
        out.append("".join(cells) + "\\row")
    out.append("\\pard\\f0\\fs20")
    return "\r\n".join(out) + "\r\n"


def line_kind(line):
    if line.startswith("- "):
        return "bullet"
    if re.match(r"^\d+\. ", line):
        return "number"
    if line.startswith("|"):
        return "table"
    if line.startswith("@cols"):
        return "cols"
    if line.startswith("#"):
        return "heading"
    if line.startswith("> "):
        return "note"
    return "text" if line else None


def blocks(source):
    """Yields (kind, lines) groups of the source markup."""
    kind, lines = None, []
    for raw in source.splitlines() + [""]:
        line = raw.rstrip()
        k = line_kind(line)
        # A plain line right after text or a note continues that paragraph.
        continues = k == kind or (k == "text" and kind == "note")
        if kind is not None and (not continues or kind in ("heading", "cols")):
            yield kind, lines
            kind, lines = None, []
        if k is None:
            continue
        if kind is None:
            kind = k
        lines.append(line)


def convert(source):
    out = [HEADER, BODY]
    widths = None
    for kind, lines in blocks(source):
        if kind == "heading":
            level = len(lines[0]) - len(lines[0].lstrip("#"))
            text = inline(lines[0].lstrip("#").strip())
            if level == 1:
                out.append("\\pard\\sb120\\sa120\\cf1\\b\\f0\\fs32 " + text + "\\cf0\\b0\\fs20\\par\r\n")
            else:
                out.append("\\pard\\sb120\\sa60\\cf2\\b\\f0\\fs24 " + text + "\\cf0\\b0\\fs20\\par\r\n")
        elif kind == "text":
            out.append("\\pard\\sa100\\f0\\fs20 " + inline(" ".join(lines)) + "\\par\r\n")
        elif kind == "note":
            text = " ".join(l[2:] if l.startswith("> ") else l for l in lines)
            out.append("\\pard\\li360\\sa100\\i\\f0\\fs20 " + inline(text) + "\\i0\\par\r\n")
        elif kind == "bullet":
            out.append("\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
                       "\\fi-360\\li360\\sa40\\f0\\fs20 ")
            items = [inline(l[2:]) for l in lines]
            out.append(items[0] + "\\par\r\n")
            for item in items[1:]:
                out.append("{\\pntext\\f1\\'B7\\tab}" + item + "\\par\r\n")
            out.append("\\pard\\sa100\\f0\\fs20\r\n")
        elif kind == "number":
            items = [inline(re.sub(r"^\d+\. ", "", l)) for l in lines]
            out.append("\\pard{\\pntext\\f0 1.\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec"
                       "{\\pntxta.}}\\fi-360\\li360\\sa40\\f0\\fs20 " + items[0] + "\\par\r\n")
            for n, item in enumerate(items[1:], start=2):
                out.append("{\\pntext\\f0 %d.\\tab}" % n + item + "\\par\r\n")
            out.append("\\pard\\sa100\\f0\\fs20\r\n")
        elif kind == "cols":
            widths = [int(w) for w in lines[0].split()[1:]]
        elif kind == "table":
            rows, header_rows = [], set()
            for l in lines:
                cells = cells_of(l)
                if all(re.fullmatch(r":?-+:?", c) for c in cells):
                    header_rows.add(len(rows) - 1)
                else:
                    rows.append(cells)
            out.append(table(rows, header_rows, widths))
            widths = None
    out.append("\\pard\\f0\\fs20\\par\r\n}\r\n")
    text = wrap("".join(out))
    return (text + "\0").encode("ascii")  # Windows writers end the file with a NUL byte


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for archive in ARCHIVES:
        src_dir, out_dir = HERE / "text" / archive, HERE / archive
        out_dir.mkdir(exist_ok=True)
        wanted = set()
        for src in sorted(src_dir.glob("*.txt")):
            target = out_dir / (src.stem + ".rtf")
            wanted.add(target.name)
            data = convert(src.read_text(encoding="utf-8"))
            if check:
                if not target.exists() or target.read_bytes() != data:
                    stale.append(str(target.relative_to(HERE)))
            else:
                target.write_bytes(data)
        for old in out_dir.glob("*.rtf"):
            if old.name not in wanted:
                if check:
                    stale.append(str(old.relative_to(HERE)) + " (no source)")
                else:
                    old.unlink()
    if stale:
        print("out of date, run make_rtf.py:\n  " + "\n  ".join(stale))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

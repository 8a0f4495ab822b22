#!/usr/bin/env python3
"""Checks Tolvex's extra outputs with independent readers.

  python3 outputs_test.py CASE --tolvex PATH

CASE is one of the functions in CASES below. Each runs Tolvex on the bundled
example (with markup in one sequence name, and a hand-made context-free
background model) and checks an output against the text report and against
probabilities worked out here from the report's own site letters:

  column probability of base b = (count_b + 3 p_b) / (sites + 3), rows scaled
  to sum to 1 where the output promises that; p_b from the model file's text.

Exit 0 passed, 1 failed, 77 skipped (Biopython or Chromium missing).
"""
import argparse
import math
import os
import re
import subprocess
import sys
import tempfile

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "..", "examples")

# Order-0 probabilities of the model; every row of the model is the same, so
# a window's background log-likelihood is the sum of its bases' cells. They
# sum to 1.02, as a hand-made model may: the report's rows then sum to a
# little more than 1 and the outputs that promise 1 must scale them.
P0 = [0.31, 0.2, 0.2, 0.31]
CELL = ["%f" % math.log(p) for p in P0]
MODEL = "".join(" ".join(CELL) + " \n" for _ in range(85))
LN_P = [float(c) for c in CELL]          # what the program reads
P = [math.exp(x) for x in LN_P]           # not summing to 1 exactly
MARKED = "peak_01 <script>console.error(\"unescaped\")</script> & <b>\"x\"</b> 'q'"
BASES = "ACGT"


class Failure(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failure(what)


def close(a, b, tol, what):
    check(abs(a - b) <= tol, "%s: %r, expected %r" % (what, a, b))


def run(tolvex, d, extra):
    with open(os.path.join(EXAMPLES, "peaks.fa")) as f:
        text = f.read()
    first = text.index("\n")
    with open(os.path.join(d, "in.fa"), "w") as f:
        f.write(">" + MARKED + text[first:])
    with open(os.path.join(d, "m.txt"), "w") as f:
        f.write(MODEL)
    args = [tolvex, "-i", "in.fa", "-f", "m.txt", "-g", "1", "-o", "out.txt"] + extra
    res = subprocess.run(args, cwd=d, capture_output=True, timeout=120)
    check(res.returncode == 0, "Tolvex exit %d: %s" % (res.returncode, res.stderr.decode()))
    with open(os.path.join(d, "out.txt")) as f:
        return f.read()


def parse_report(text):
    """The motifs of a text report: numbers, table rows and sites."""
    motifs = []
    head = re.compile(r"Motif (\d+): Wid (\d+); Score (\S+); Sites (\d+); Con (\w+); RCon (\w+)$")
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        m = head.match(lines[i])
        if not m:
            i += 1
            continue
        mo = dict(rank=int(m[1]), width=int(m[2]), score=m[3], sites=int(m[4]), con=m[5], rows=[],
                  site_list=[])
        i += 3  # rule line and column heading
        for _ in range(mo["width"]):
            f = lines[i].split()
            mo["rows"].append([float(x) / 100 for x in f[1:5]] + f[5:9])
            i += 1
        while lines[i] != "*" * 32:
            sm = re.match(r"(.*)\tLen (\d+)\tSite #(\d+)\t([fr]) (\d+)$", lines[i])
            check(sm is not None, "site line %r" % lines[i])
            mo["site_list"].append(dict(name=sm[1], len=int(sm[2]), strand="+" if sm[4] == "f" else "-",
                                        start=int(sm[5]), letters=lines[i + 1]))
            i += 2
        motifs.append(mo)
    check(motifs, "no motif in the report")
    return motifs


def column_counts(mo):
    counts = [[0] * 4 for _ in range(mo["width"])]
    for s in mo["site_list"]:
        for j, c in enumerate(s["letters"]):
            counts[j][BASES.index(c)] += 1
    return counts


def expected_probs(mo, normalise):
    n = mo["sites"]
    rows = []
    for c in column_counts(mo):
        q = [(c[b] + 3 * P[b]) / (n + 3) for b in range(4)]
        rows.append([x / sum(q) for x in q] if normalise else q)
    return rows


def consistent(mo):
    """The report's own numbers agree with the site letters."""
    check(len(mo["site_list"]) == mo["sites"], "motif %d: %d site lines, Sites %d" %
          (mo["rank"], len(mo["site_list"]), mo["sites"]))
    for i, (row, want) in enumerate(zip(mo["rows"], expected_probs(mo, False))):
        for b in range(4):
            close(row[b], want[b], 0.00005 + 1e-9, "report motif %d column %d %s" % (mo["rank"], i + 1, BASES[b]))


def import_bio():
    try:
        from Bio import motifs  # noqa: F401
        return True
    except ImportError:
        pass
    # Debian's python3-biopython belongs to Debian's interpreter, which need
    # not be the one running these tests.
    system = "/usr/bin/python3"
    if (os.environ.get("TOLVEX_OUTPUTS_REEXEC") != "1" and os.path.exists(system)
            and os.path.realpath(system) != os.path.realpath(sys.executable)):
        os.environ["TOLVEX_OUTPUTS_REEXEC"] = "1"
        os.execv(system, [system] + sys.argv)
    return False


# ---- MEME motif file ------------------------------------------------------

def meme_reads_back(tolvex, d):
    if not import_bio():
        return "Biopython (python3-biopython) is not installed"
    from Bio import motifs as bio
    report = parse_report(run(tolvex, d, ["-w", "8", "-r", "4", "--meme", "m.meme", "--summary", "s.tsv"]))
    with open(os.path.join(d, "s.tsv")) as f:
        rows = [line.rstrip("\n").split("\t") for line in f if not line.startswith("#")][1:]
    e_of_rank = {int(r[0]): float(r[8]) for r in rows}
    for mo in report:
        consistent(mo)
    with open(os.path.join(d, "m.meme")) as f:
        text = f.read()
    with open(os.path.join(d, "m.meme")) as f:
        record = bio.parse(f, "minimal")
    check(record.version == "4" and record.alphabet == "ACGT", "version/alphabet %r %r" %
          (record.version, record.alphabet))
    for b in range(4):
        close(record.background[BASES[b]], P[b] / sum(P), 1e-6, "background " + BASES[b])
    check(len(record) == len(report), "%d motifs read, %d reported" % (len(record), len(report)))
    # Biopython keeps round(p * nsites) of each cell, not p: the matrix rows
    # are read here too, to check the probabilities themselves.
    blocks = re.findall(r"^MOTIF (\S+) (\S+)\nletter-probability matrix: [^\n]*\n((?: [^\n]+\n)+)\n",
                        text, re.M)
    check(len(blocks) == len(report), "%d matrix blocks" % len(blocks))
    names = set()
    for mo, motif, (ident, alt, rows) in zip(report, record, blocks):
        where = "motif %d" % mo["rank"]
        check(motif.name == ident and ident not in names, where + ": id %r" % motif.name)
        names.add(ident)
        check(ident == "%d-%s" % (mo["rank"], mo["con"]), where + ": id %r" % ident)
        check(alt == "".join(r[6] for r in mo["rows"]), where + ": alternative name %r" % alt)
        check(motif.length == mo["width"], where + ": width %d" % motif.length)
        check(motif.num_occurrences == mo["sites"], where + ": nsites %d" % motif.num_occurrences)
        check(motif.evalue == e_of_rank[mo["rank"]], where + ": E %r, the summary's %r" %
              (motif.evalue, e_of_rank[mo["rank"]]))
        want = expected_probs(mo, True)
        got = [[float(x) for x in line.split()] for line in rows.splitlines()]
        check(len(got) == mo["width"], where + ": %d rows" % len(got))
        for i in range(mo["width"]):
            for b in range(4):
                close(got[i][b], want[i][b], 1e-6, "%s column %d %s" % (where, i + 1, BASES[b]))
                x = want[i][b] * mo["sites"]
                if abs(x - math.floor(x) - 0.5) > 1e-4:  # clear of a rounding tie
                    check(motif.counts[BASES[b]][i] == round(x), "%s column %d %s: Biopython count %r" %
                          (where, i + 1, BASES[b], motif.counts[BASES[b]][i]))
    return None


def meme_named_reads_back(tolvex, d):
    """With --known, the motif named after its match is still read by
    Biopython, every motif in its place and with its id."""
    if not import_bio():
        return "Biopython (python3-biopython) is not installed"
    from Bio import motifs as bio
    known = os.path.join(EXAMPLES, "motifs", "known.meme")
    # Seeds from the eight planted sequences: the motif found first is the
    # planted one, TV0001.1 of the bundled motifs.
    report = parse_report(run(tolvex, d, ["-r", "3", "-t", "8", "-c", "10", "--known", known, "--meme", "m.meme"]))
    with open(os.path.join(d, "m.meme")) as f:
        text = f.read()
    with open(os.path.join(d, "m.meme")) as f:
        record = bio.parse(f, "minimal")
    check(len(record) == len(report), "%d motifs read, %d reported" % (len(record), len(report)))
    for mo, motif in zip(report, record):
        check(motif.name == "%d-%s" % (mo["rank"], mo["con"]), "id %r" % motif.name)
        check(motif.length == mo["width"], "motif %d: width %d" % (mo["rank"], motif.length))
    check("MOTIF 1-%s TOL1(TV0001.1)\n" % report[0]["con"] in text, "motif 1 not named TOL1(TV0001.1)")
    return None


# ---- site table -----------------------------------------------------------

def sites_agree_with_report(tolvex, d):
    report = parse_report(run(tolvex, d, ["-r", "3", "--sites", "s.tsv"]))
    with open(os.path.join(d, "s.tsv")) as f:
        lines = f.read().split("\n")
    check(lines[0].startswith("# Tolvex ") and "; command: Tolvex " in lines[0], "first line %r" % lines[0])
    check(lines[1] == "rank\tconsensus\tsequence\tlength\tstrand\tstart\tsite\tllr", "header %r" % lines[1])
    check(lines[-1] == "", "no newline at the end")
    rows = [line.split("\t") for line in lines[2:-1]]
    want = []
    for mo in report:
        consistent(mo)
        n = mo["sites"]
        logq = [[math.log((c[b] + 3 * P[b]) / (n + 3)) for b in range(4)] for c in column_counts(mo)]
        for s in mo["site_list"]:
            codes = [BASES.index(c) for c in s["letters"]]
            llr = sum(logq[j][b] for j, b in enumerate(codes)) - sum(LN_P[b] for b in codes)
            want.append([str(mo["rank"]), mo["con"], s["name"][1:], str(s["len"]), s["strand"],
                         str(s["start"]), s["letters"], llr])
    check(len(rows) == len(want), "%d rows, %d sites reported" % (len(rows), len(want)))
    for k, (got, w) in enumerate(zip(rows, want)):
        check(len(got) == 8 and got[:7] == w[:7], "row %d: %r, expected %r" % (k + 1, got, w[:7]))
        close(float(got[7]), w[7], 1e-6, "row %d llr" % (k + 1))
    check(any(r[2] == MARKED for r in rows), "the marked name is not in the table")
    return None


def report_unchanged(tolvex, d):
    """The text report is the same with and without the extra outputs."""
    os.mkdir(os.path.join(d, "plain"))
    os.mkdir(os.path.join(d, "extra"))
    strip = lambda t: re.sub(r"Total time \d+:\d+:\d+\.\n$", "", t)
    plain = run(tolvex, os.path.join(d, "plain"), [])
    extra = run(tolvex, os.path.join(d, "extra"), ["--meme", "m.meme", "--sites", "s.tsv", "--html",
                                                    "r.html", "--logos", "logos"])
    check(plain.endswith("\n") and "Total time" in plain, "plain report ends %r" % plain[-40:])
    check(strip(plain) == strip(extra), "the report differs with the extra outputs")
    return None


# ---- logos in the browser -------------------------------------------------

def logo_geometry(expected, sites):
    """Per column: bits and each base's share, from the formula."""
    e = 3 / (2 * math.log(2) * sites)
    cols = []
    for f in expected:
        h = -sum(x * math.log2(x) for x in f if x > 0)
        bits = max(0.0, 2 - (h + e))
        cols.append([x * bits for x in f])
    return cols


def revcomp(rows):
    return [[r[3 - b] for b in range(4)] for r in reversed(rows)]


MEASURE = """(root => [...root.querySelectorAll('svg.logo')].map(svg => ({
  axis: svg.querySelector('.yaxis').getBoundingClientRect().height,
  rect: (r => [r.x, r.y, r.width, r.height])(svg.getBoundingClientRect()),
  columns: [...svg.querySelectorAll('g.column')].map(g => [...g.querySelectorAll('path.letter')].map(p => {
    const r = p.getBoundingClientRect();
    return {base: p.classList[1], fill: p.getAttribute('fill'), top: r.top, bottom: r.bottom, left: r.left,
            height: r.height};
  }))
})))(%s)"""


def hue(fill):
    r, g, b = (int(fill[i:i + 2], 16) for i in (1, 3, 5))
    if g > r and g > b:
        return "green"
    if b > r and b > g:
        return "blue"
    if r > g > b and g >= 100:
        return "orange"
    if r > g and r > b and g < 100:
        return "red"
    return "other"


COLOUR = {"A": "green", "C": "blue", "G": "orange", "T": "red"}


def check_logo(logo, heights, where):
    cols = logo["columns"]
    check(len(cols) == len(heights), "%s: %d columns, expected %d" % (where, len(cols), len(heights)))
    px = logo["axis"] / 2
    check(px > 10, "%s: axis of %r px" % (where, logo["axis"]))
    lefts = []
    for i, (letters, want) in enumerate(zip(cols, heights)):
        at = "%s column %d" % (where, i + 1)
        check(sorted(l["base"] for l in letters) == list(BASES), at + ": letters %r" % letters)
        for l in letters:
            close(l["height"], want[BASES.index(l["base"])] * px, 0.02, at + " letter " + l["base"])
            check(hue(l["fill"]) == COLOUR[l["base"]], at + ": %s is %s" % (l["base"], l["fill"]))
        stack = sorted(letters, key=lambda l: l["top"])
        for upper, lower in zip(stack, stack[1:]):
            check(upper["height"] >= lower["height"] - 0.02, at + ": %s above taller %s" %
                  (upper["base"], lower["base"]))
            check(abs(upper["bottom"] - lower["top"]) < 0.02, at + ": letters not stacked")
        lefts.append(min(l["left"] for l in letters))
    check(lefts == sorted(lefts) and len(set(round(x) for x in lefts)) == len(lefts), where + ": column order")


def not_blank(png, bases, where):
    from browser import png_pixels
    w, h, rows = png_pixels(png)
    pixels = [p for row in rows for p in row]
    ink = sum(1 for p in pixels if min(p) < 200)
    check(ink > 0.02 * len(pixels), "%s: screenshot %dx%d nearly blank (%d dark pixels)" % (where, w, h, ink))
    seen = {hue("#%02x%02x%02x" % p) for p in pixels if max(p) - min(p) > 60}
    for b in bases:
        check(COLOUR[b] in seen, "%s: no %s pixel for %s in the screenshot" % (where, COLOUR[b], b))


def visible_bases(heights, px):
    return {BASES[b] for col in heights for b in range(4) if col[b] * px > 6}


def start_browser():
    sys.path.insert(0, HERE)
    import browser
    exe = browser.find_chromium()
    if exe is None:
        return None
    return browser.Browser(exe)


def html_page(tolvex, d):
    b = start_browser()
    if b is None:
        return "Chromium is not installed (set TOLVEX_CHROMIUM or put chromium on PATH)"
    try:
        text = run(tolvex, d, ["-r", "3", "--html", "r.html"])
        report = parse_report(text)
        url = "file://" + os.path.join(d, "r.html")
        b.open(url)
        check(b.errors() == [], "page errors: %r" % b.errors())
        check(b.requests() == [url], "the page asked for more than itself: %r" % b.requests())
        page = b.evaluate("""({
          sections: [...document.querySelectorAll('section.motif')].map(s => ({
            title: s.querySelector('h2').textContent,
            logos: %s,
            fwd: s.querySelectorAll('rect.site.fwd').length,
            rev: s.querySelectorAll('rect.site.rev').length,
            names: [...s.querySelectorAll('table.map tr')].slice(1).map(r => r.cells[0].textContent),
            probs: [...s.querySelectorAll('table.probs tr')].slice(1).map(r => [...r.cells].map(c => c.textContent))
          })),
          foreign: document.querySelectorAll('script, link, img, iframe, object, b').length,
          threshold: document.querySelector('.threshold').textContent
        })""" % (MEASURE % "s"))
        check(page["foreign"] == 0, "markup from the input or external content in the page")
        pm = re.search(r"^Pm (\S+)\tMinimum match \((\d+)/(\d+)\)$", text, re.M)
        check(page["threshold"] == "Pm %s, minimum match %s/%s" % pm.groups(), "threshold %r" % page["threshold"])
        check(len(page["sections"]) == len(report), "%d motif sections" % len(page["sections"]))
        for mo, sec in zip(report, page["sections"]):
            where = "motif %d" % mo["rank"]
            consistent(mo)
            check(sec["title"] == "Motif %d" % mo["rank"], where + ": title %r" % sec["title"])
            check(len(sec["logos"]) == 2, where + ": %d logos" % len(sec["logos"]))
            heights = logo_geometry(expected_probs(mo, True), mo["sites"])
            check_logo(sec["logos"][0], heights, where + " logo")
            check_logo(sec["logos"][1], logo_geometry(revcomp(expected_probs(mo, True)), mo["sites"]),
                       where + " reverse logo")
            check(sec["probs"] == [["%d" % (i + 1)] + ["%.2f" % (100 * x) for x in r[:4]] + r[4:]
                                   for i, r in enumerate(mo["rows"])], where + ": table %r" % sec["probs"][:2])
            check(sec["fwd"] == sum(s["strand"] == "+" for s in mo["site_list"]) and
                  sec["rev"] == sum(s["strand"] == "-" for s in mo["site_list"]), where + ": site marks")
            names = []
            for s in mo["site_list"]:
                if s["name"][1:] not in names:
                    names.append(s["name"][1:])
            check(sec["names"] == names, where + ": map rows %r" % sec["names"][:3])
        check(any(MARKED in sec["names"] for sec in page["sections"]), "the marked name is not shown as text")
        first = page["sections"][0]["logos"][0]
        x, y, w, h = first["rect"]
        heights = logo_geometry(expected_probs(report[0], True), report[0]["sites"])
        not_blank(b.screenshot(x, y, w, h), visible_bases(heights, first["axis"] / 2), "page logo")
    finally:
        b.close()
    return None


def logo_files(tolvex, d):
    b = start_browser()
    if b is None:
        return "Chromium is not installed (set TOLVEX_CHROMIUM or put chromium on PATH)"
    try:
        report = parse_report(run(tolvex, d, ["-w", "7", "-r", "2", "--logos", "logos"]))
        names = sorted(os.listdir(os.path.join(d, "logos")))
        want = sorted("logo%d%s.svg" % (mo["rank"], s) for mo in report for s in ("", "_rc"))
        check(names == want, "logo files %r" % names)
        for mo in report:
            consistent(mo)
            fwd = expected_probs(mo, True)
            for suffix, rows in (("", fwd), ("_rc", revcomp(fwd))):
                name = "logo%d%s.svg" % (mo["rank"], suffix)
                url = "file://" + os.path.join(d, "logos", name)
                b.open(url)
                check(b.errors() == [], name + ": errors %r" % b.errors())
                check(b.requests() == [url], name + ": requests %r" % b.requests())
                logo = b.evaluate(MEASURE % "document")
                check(len(logo) == 1, name + ": %d logos" % len(logo))
                heights = logo_geometry(rows, mo["sites"])
                check_logo(logo[0], heights, name)
                x, y, w, h = logo[0]["rect"]
                not_blank(b.screenshot(x, y, w, h), visible_bases(heights, logo[0]["axis"] / 2), name)
    finally:
        b.close()
    return None


# ---- page layout ------------------------------------------------------------

def wide_database(d):
    """The bundled planted motif TV0001.1, and the same ten columns inside a
    motif of 40 (15 flat columns each side): aligned with the motif found,
    the second makes a grid of 40 columns, wider than the page."""
    with open(os.path.join(EXAMPLES, "motifs", "known.meme")) as f:
        text = f.read()
    rows = re.search(r"MOTIF TV0001\.1 TOL1\n[^\n]*\n((?: [^\n]+\n){10})", text).group(1)
    flat = " 0.250000  0.250000  0.250000  0.250000\n" * 15
    db = ("MEME version 4\n\nALPHABET= ACGT\n\nstrands: + -\n\n"
          "Background letter frequencies\nA 0.25 C 0.25 G 0.25 T 0.25\n\n"
          "MOTIF TV0001.1 TOL1\nletter-probability matrix: alength= 4 w= 10 nsites= 20 E= 0\n" + rows + "\n"
          "MOTIF WIDE1 WIDE\nletter-probability matrix: alength= 4 w= 40 nsites= 20 E= 0\n" + flat + rows +
          flat + "\n")
    with open(os.path.join(d, "db.meme"), "w") as f:
        f.write(db)
    return os.path.join(d, "db.meme")


LAYOUT = """(() => {
  const box = e => (r => ({left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width}))(
      e.getBoundingClientRect());
  const lines = e => {
    const r = document.createRange();
    r.selectNodeContents(e);
    return new Set([...r.getClientRects()].filter(x => x.width > 0).map(x => Math.round(x.top))).size;
  };
  return {
    page: document.documentElement.clientWidth,
    evalues: [...document.querySelectorAll('.evalue, table.distinct td:nth-child(4), ' +
                                           'table.matches td:nth-child(3), table.matches td:nth-child(4)')]
             .map(e => [e.textContent, lines(e)]),
    figures: [...document.querySelectorAll('figure')].map(f => ({
      caption: f.querySelector('figcaption').textContent,
      cap: box(f.querySelector('figcaption')), logo: box(f.querySelector('svg.logo')),
      drawn: +f.querySelector('svg.logo').getAttribute('width')})),
    aligned: [...document.querySelectorAll('div.aligned')].map(a =>
      [...a.querySelectorAll('figure')].map(f => f.querySelector('figcaption').textContent)),
    matchLogos: document.querySelectorAll('div.known svg.logo').length,
    strands: [...document.querySelectorAll('table.matches td:nth-child(6)')].map(c => c.textContent),
    titles: [...document.querySelectorAll('rect.site title')].map(t => t.textContent),
    explain: (document.querySelector('p.explain') || {textContent: ''}).textContent,
    text: document.body.innerText
  };
})()"""


def settings_rows(b):
    return b.evaluate("Object.fromEntries([...document.querySelectorAll('table.settings tr')]"
                      ".map(r => [r.cells[0].textContent, r.cells[1].textContent]))")


def html_page_layout(tolvex, d):
    """On a page narrower than a wide logo: no E-value wraps, every caption
    stands above its logo, every logo fits the page, each known match shows
    the found motif's logo above the database motif's on one grid, strands
    read forward / reverse, and the paragraph over the distinct motifs is one
    sentence. A --peaks run's settings name the genome and the window."""
    b = start_browser()
    if b is None:
        return "Chromium is not installed (set TOLVEX_CHROMIUM or put chromium on PATH)"
    try:
        db = wide_database(d)
        run(tolvex, d, ["-r", "2", "-t", "8", "-c", "10", "--known", db, "--summary", "s.tsv", "--html", "r.html"])
        b.call("Emulation.setDeviceMetricsOverride", session=True, width=640, height=900, deviceScaleFactor=1,
               mobile=False)
        b.open("file://" + os.path.join(d, "r.html"))
        check(b.errors() == [], "page errors: %r" % b.errors())
        page = b.evaluate(LAYOUT)
        width = page["page"]
        check(width <= 640, "viewport %r" % width)
        check(len(page["evalues"]) >= 20, "E-values found: %r" % page["evalues"])
        for text, n in page["evalues"]:
            check(n == 1, "E-value %r drawn on %d lines" % (text, n))
        check(len(page["figures"]) == 2 * 2 + 2 * 2 * 2, "%d figures" % len(page["figures"]))
        wide = 0
        for f in page["figures"]:
            check(f["cap"]["bottom"] <= f["logo"]["top"] + 0.5, "caption %r below its logo" % f["caption"])
            check(f["logo"]["right"] <= width + 0.5, "logo under %r runs off the page: %r > %r" %
                  (f["caption"], f["logo"]["right"], width))
            if f["drawn"] > width:
                wide += 1
                check(f["logo"]["width"] < f["drawn"], "wide logo not scaled: %r" % f["logo"])
        check(wide >= 2, "no logo wider than the page to scale (%d)" % wide)
        check(page["aligned"] == [["found motif", "database motif"]] * 4 and page["matchLogos"] == 8,
              "match logos %r" % page["aligned"])
        pairs = [f for f in page["figures"] if f["caption"] in ("found motif", "database motif")]
        for found, known in zip(pairs[::2], pairs[1::2]):
            close(found["logo"]["left"], known["logo"]["left"], 0.5, "match logos' left edges")
            close(found["logo"]["width"], known["logo"]["width"], 0.5, "match logos' widths")
            check(found["logo"]["bottom"] <= known["cap"]["top"] + 0.5, "database motif not below the found one")
        check(page["strands"] and set(page["strands"]) <= {"forward", "reverse"}, "strands %r" % page["strands"])
        check(page["titles"] and all(re.search(r": (forward|reverse) strand, from base \d+$", t)
                                     for t in page["titles"]), "site titles %r" % page["titles"][:3])
        check("+ strand" not in page["text"] and "\u2212 strand" not in page["text"], "strand shown as a sign")
        sentences = re.findall(r"[.!?](?:\s|$)", page["explain"])
        check(len(sentences) == 1 and page["explain"].endswith("."), "explanation %r" % page["explain"])

        genome = os.path.join(EXAMPLES, "genome.fa")
        peaks = os.path.join(EXAMPLES, "peaks.narrowPeak")
        for size, window in (("80", "80 bases around each summit"), ("0", "0: each peak's interval whole")):
            res = subprocess.run([tolvex, "--peaks", peaks, "--genome", genome, "-t", "10", "--size", size,
                                  "-g", "1", "-o", "p.txt", "--html", "p.html"], cwd=d, capture_output=True,
                                 timeout=120)
            check(res.returncode == 0, "peaks run: %s" % res.stderr.decode())
            b.open("file://" + os.path.join(d, "p.html"))
            rows = settings_rows(b)
            check(rows.get("Peak file") == peaks and "Input file" not in rows, "peak file row: %r" % rows)
            check(rows.get("Genome") == genome, "genome row: %r" % rows.get("Genome"))
            check(rows.get("Window (--size)") == window, "window row: %r" % rows.get("Window (--size)"))
        b.open("file://" + os.path.join(d, "r.html"))
        rows = settings_rows(b)
        check("Input file" in rows and "Genome" not in rows and "Window (--size)" not in rows,
              "an -i run's settings: %r" % sorted(rows))
    finally:
        b.close()
    return None


CASES = {f.__name__: f for f in (meme_reads_back, meme_named_reads_back, sites_agree_with_report, report_unchanged, html_page,
                                 html_page_layout, logo_files)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("case", choices=sorted(CASES))
    ap.add_argument("--tolvex", required=True)
    a = ap.parse_args()
    tolvex = os.path.abspath(a.tolvex)
    with tempfile.TemporaryDirectory() as d:
        try:
            skipped = CASES[a.case](tolvex, d)
        except Failure as e:
            print("FAILED: %s" % e)
            return 1
    if skipped:
        print("SKIPPED: %s" % skipped)
        return SKIP
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

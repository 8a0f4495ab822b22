"""Command-line cases of the known-motif enrichment (--enrich, --enrich-tsv),
the centrality of centred input (--centred, --peaks) and the scan's summary
(--scan-summary): two known motifs planted in a generated set, one at the
centre and one anywhere, found first among decoys; no motif enriched in
random or shuffled input; the same table on any number of threads; every
refusal."""
import concurrent.futures
import functools
import os
import random
import subprocess
import tempfile

from tolvex_cases import example_file

PROG = "Tolvex"
HERE = os.path.dirname(os.path.abspath(__file__))
MOTIFS = os.path.join(HERE, "..", "..", "examples", "motifs")
EXES = {}  # set by clitest before a check runs

CENTRAL, SPREAD = "TV0001.1", "TV0006.1"
COLUMNS = ["motif_id", "motif_name", "consensus", "threshold_p", "hits", "total", "controls_hit",
           "controls_total", "log10_p", "E", "q", "centrality_log10_p"]


def motif_file(name):
    with open(os.path.join(MOTIFS, name)) as f:
        return f.read()


def jaspar_matrices(text):
    """{id: columns of probabilities} of a JASPAR file, (n + 0.25) / (N + 1)."""
    out, rows, name = {}, [], None
    for line in text.splitlines() + [">"]:
        if line.startswith(">"):
            if name:
                counts = list(zip(*rows))
                out[name] = [[(n + 0.25) / (sum(c) + 1) for n in c] for c in counts]
            name, rows = line[1:].split()[0] if len(line) > 1 else None, []
        elif line.strip():
            rows.append([float(x) for x in line.split("[")[1].split("]")[0].split()])
    return out


def decoys(n=24, seed=11):
    """Random motifs of 8 to 12 columns, a strong base in most columns."""
    rng = random.Random(seed)
    out = []
    for k in range(n):
        rows = {b: [] for b in "ACGT"}
        for _ in range(rng.randint(8, 12)):
            top = rng.choice("ACGT")
            for b in "ACGT":
                rows[b].append(16 if b == top else rng.randint(0, 3))
        out.append(">DC%04d.1 decoy%d\n" % (k, k) + "".join(
            "%s [ %s ]\n" % (b, " ".join(str(x) for x in rows[b])) for b in "ACGT"))
    return "".join(out)


def database():
    return motif_file("known.jaspar") + decoys()


def draw(rng, cols):
    """A site drawn from the columns sharpened (each probability cubed): the
    matrices hold 20 sites each, too few for sites drawn as they stand to
    stand out of 200 bases."""
    return "".join(rng.choices("ACGT", weights=[x ** 3 for x in c])[0] for c in cols)


def rc(word):
    return word[::-1].translate(str.maketrans("ACGT", "TGCA"))


def planted(n=500, length=200, share=0.4, seed=5):
    """Random bases; CENTRAL's sites within 5 bases of the centre and
    SPREAD's anywhere, each in about `share` of the sequences, either strand."""
    mats = jaspar_matrices(motif_file("known.jaspar"))
    rng = random.Random(seed)
    out = []
    for i in range(n):
        s = [rng.choice("ACGT") for _ in range(length)]
        for name, central in ((CENTRAL, True), (SPREAD, False)):
            if rng.random() >= share:
                continue
            site = draw(rng, mats[name])
            if rng.random() < 0.5:
                site = rc(site)
            w = len(site)
            at = (length - w) // 2 + rng.randint(-5, 5) if central else rng.randint(0, length - w)
            s[at:at + w] = site
        out.append(">s%d\n%s\n" % (i, "".join(s)))
    return "".join(out)


def random_input(n, length, seed):
    rng = random.Random(seed)
    return "".join(">r%d\n%s\n" % (i, "".join(rng.choice("ACGT") for _ in range(length))) for i in range(n))


def shuffled(text, seed):
    """Each sequence of a FASTA text with its letters shuffled."""
    rng = random.Random(seed)
    out = []
    for line in text.splitlines():
        if not line.startswith(">"):
            s = list(line)
            rng.shuffle(s)
            line = "".join(s)
        out.append(line + "\n")
    return "".join(out)


def table(d, name="e.tsv"):
    with open(os.path.join(d, name)) as f:
        lines = f.read().splitlines()
    head = [l for l in lines if l.startswith("#")]
    body = [l.split("\t") for l in lines if not l.startswith("#")]
    return head, body[0], [dict(zip(body[0], r)) for r in body[1:]]


def both_first(d, res):
    head, cols, rows = table(d)
    assert cols == COLUMNS, cols
    assert len(rows) == 30, len(rows)
    assert {rows[0]["motif_id"], rows[1]["motif_id"]} == {CENTRAL, SPREAD}, [r["motif_id"] for r in rows[:4]]
    es = [float(r["E"]) for r in rows]
    assert es == sorted(es), "rows not sorted by E"
    by = {r["motif_id"]: r for r in rows}
    for name in (CENTRAL, SPREAD):
        assert float(by[name]["E"]) < 1e-10, by[name]
        assert float(by[name]["q"]) <= float(by[name]["E"]), by[name]
        assert by[name]["total"] == "100" and by[name]["controls_total"] == "200", by[name]
    # The central motif's best sites sit at the centre, the spread one's do not.
    assert float(by[CENTRAL]["centrality_log10_p"]) < -10, by[CENTRAL]
    assert float(by[SPREAD]["centrality_log10_p"]) > -2, by[SPREAD]
    assert any(l.startswith("# counted: the 100 held-out sequences") for l in head), head
    assert any(l.startswith("# command: Tolvex -i in.fa") for l in head), head
    # The page: the two first in the table of enriched motifs, with logos
    # and plots; the distinct motifs name the enriched motif they match.
    page = open(os.path.join(d, "p.html")).read()
    sec = page[page.index("<h2>Known motifs enriched</h2>"):]
    sec = sec[:sec.index("</table>")]
    known_rows = sec.split('<tr class="known">')[1:]
    assert len(known_rows) >= 2, len(known_rows)
    assert {CENTRAL in r for r in known_rows[:2]} == {True, False} or \
        all(any(n in r for n in (CENTRAL, SPREAD)) for r in known_rows[:2]), known_rows[:2]
    for r in known_rows[:2]:
        assert 'class="logo"' in r or "<svg" in r, r[:200]
        assert 'class="centrality"' in r, r[:200]
    assert "TOL1 (TV0001.1)" in page.split('<table class="distinct">')[1].split("</table>")[0], "no match named"
    # The summary: the distinct motif found at the centre has a tiny
    # centrality p, and every candidate has one.
    with open(os.path.join(d, "s.tsv")) as f:
        body = [l.split("\t") for l in f.read().splitlines() if not l.startswith("#")]
    assert body[0][-1] == "centrality_log10_p", body[0]
    cells = [r[-1] for r in body[1:]]
    assert all(c != "NA" and float(c) <= 0 for c in cells), cells
    assert min(float(c) for c in cells) < -10, cells


def not_centred(d, res):
    _, _, rows = table(d)
    assert {rows[0]["motif_id"], rows[1]["motif_id"]} == {CENTRAL, SPREAD}, rows[:2]
    assert all(r["centrality_log10_p"] == "NA" for r in rows), "centrality without --centred"


def small_in_sample(d, res):
    head, _, rows = table(d)
    assert rows[0]["motif_id"] in (CENTRAL, SPREAD) and float(rows[0]["E"]) < 1e-4, rows[0]
    assert rows[0]["total"] == "120", rows[0]
    assert any(l.startswith("# counted: all 120 input sequences") for l in head), head


def same_on_one_thread(d, res):
    one = subprocess.run([EXES["Tolvex"], "-i", "in.fa", "--enrich", "db.jaspar", "--enrich-tsv", "one.tsv",
                          "--centred", "--seed", "3", "-g", "1", "--threads", "1", "-o", "r1.txt"],
                         cwd=d, capture_output=True, timeout=600)
    assert one.returncode == 0, one.stderr
    strip = lambda n: [l for l in open(os.path.join(d, n)).read().splitlines() if not l.startswith("# command")]
    assert strip("e.tsv") == strip("one.tsv"), "8 threads and 1 thread differ"


def peaks_centred(d, res):
    _, _, rows = table(d)
    assert all(r["centrality_log10_p"] != "NA" for r in rows), "--peaks windows not taken as centred"
    assert all(float(r["centrality_log10_p"]) <= 0 for r in rows)


def scan_summary(d, res):
    with open(os.path.join(d, "s.tsv")) as f:
        lines = f.read().splitlines()
    body = [l.split("\t") for l in lines if not l.startswith("#")]
    assert body[0] == ["motif_id", "motif_name", "consensus", "hits", "total", "controls_hit", "controls_total",
                       "log10_p", "E"], body[0]
    rows = {r[0]: dict(zip(body[0], r)) for r in body[1:]}
    assert list(rows) == [l.split()[0][1:] for l in database().splitlines() if l.startswith(">")], "file order"
    for name in (CENTRAL, SPREAD):
        assert float(rows[name]["E"]) < 1e-10, rows[name]
        assert rows[name]["total"] == "500" and rows[name]["controls_total"] == "1000", rows[name]
    # A sequence with a site is one the scan's table lists.
    with open(os.path.join(d, "sites.tsv")) as f:
        site_rows = [l.split("\t") for l in f.read().splitlines() if not l.startswith("#")]
    assert site_rows[0][:3] == ["motif_id", "motif_alt_id", "sequence_name"], site_rows[0]
    listed = {(r[0], r[2]) for r in site_rows[1:]}
    for name, r in rows.items():
        assert int(r["hits"]) == len({s for m, s in listed if m == name}), (name, r["hits"])


def peaks_scan_summary(d, res):
    """The --peaks windows, made in memory, are read again for the summary:
    every window counted, and as many controls as the shuffles make."""
    with open(os.path.join(d, "s.tsv")) as f:
        body = [l.split("\t") for l in f.read().splitlines() if not l.startswith("#")]
    peaks = len(example_file("peaks.narrowPeak").splitlines())
    copies = min(10, max(1, -(-1000 // peaks)))
    assert len(body) == 31, len(body)
    assert all(r[4] == str(peaks) and r[6] == str(peaks * copies) for r in body[1:]), body[1]
    # The planted motif of the example genome's peaks is enriched.
    tv1 = [r for r in body if r[0] == CENTRAL][0]
    assert float(tv1[8]) < 1e-3, tv1


def null_runs(d, res):
    """20 inputs without a planted motif: random bases and shuffled planted
    sets, above and below the hold-out's size. At most one run may show any
    database motif with E < 0.05."""
    inputs = []
    for k in range(5):
        inputs.append(random_input(500, 120, 100 + k))
        inputs.append(random_input(150, 200, 200 + k))
        inputs.append(shuffled(planted(500, 120, 0.4, 300 + k), 400 + k))
        inputs.append(shuffled(planted(150, 200, 0.4, 500 + k), 600 + k))
    db = os.path.join(d, "db.jaspar")

    def one(k):
        with tempfile.TemporaryDirectory() as t:
            with open(os.path.join(t, "in.fa"), "w") as f:
                f.write(inputs[k])
            r = subprocess.run([EXES["Tolvex"], "-i", "in.fa", "--enrich", db, "--enrich-tsv", "e.tsv", "-g", "1",
                                "--seed", str(k + 1), "--threads", "2", "-o", "r.txt"], cwd=t,
                               capture_output=True, timeout=900)
            assert r.returncode == 0, r.stderr
            _, _, rows = table(t)
            assert len(rows) == 30
            return min(float(r["E"]) for r in rows)

    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        least = list(pool.map(one, range(len(inputs))))
    assert sum(e < 0.05 for e in least) <= 1, least
    assert min(least) > 1e-3, least


def genome_files():
    return {"genome.fa": example_file("genome.fa"), "genome.fa.fai": example_file("genome.fa.fai"),
            "peaks.narrowPeak": example_file("peaks.narrowPeak"), "db.jaspar": database()}


RUN = ["-i", "in.fa", "--enrich", "db.jaspar", "--enrich-tsv", "e.tsv", "--seed", "3", "-g", "1", "-o", "r.txt"]

CASES = [
    dict(name="planted_central_and_spread_first", files={"in.fa": planted, "db.jaspar": database},
         args=RUN + ["--centred", "--html", "p.html", "--summary", "s.tsv"], status=0, check=both_first,
         timeout=600),
    dict(name="centered_spelling_and_no_centrality_without_it", files={"in.fa": planted, "db.jaspar": database},
         args=RUN, status=0, check=not_centred, timeout=600),
    dict(name="small_input_counted_in_sample", files={"in.fa": lambda: planted(120, 200, 0.5, 8),
                                                      "db.jaspar": database},
         args=RUN + ["--centered"], status=0, check=small_in_sample, timeout=600),
    dict(name="threads_8_same_as_1", files={"in.fa": planted, "db.jaspar": database},
         args=RUN + ["--centred", "--threads", "8"], status=0, check=same_on_one_thread, timeout=600),
    dict(name="peaks_are_centred", files=genome_files,
         args=["--peaks", "peaks.narrowPeak", "--genome", "genome.fa", "--enrich", "db.jaspar", "--enrich-tsv",
               "e.tsv", "-g", "1", "-o", "r.txt"], status=0, check=peaks_centred, timeout=600),
    dict(name="scan_summary_counts_the_scan", files={"in.fa": planted, "db.jaspar": database},
         args=["-i", "in.fa", "--scan", "db.jaspar", "-o", "sites.tsv", "--scan-summary", "s.tsv"], status=0,
         stdout="", stderr="", check=scan_summary, timeout=600),
    dict(name="peaks_scan_summary", files=genome_files,
         args=["--peaks", "peaks.narrowPeak", "--genome", "genome.fa", "--scan", "db.jaspar", "-o", "sites.tsv",
               "--scan-summary", "s.tsv"], status=0, stderr="", check=peaks_scan_summary, timeout=600),
    dict(name="nothing_enriched_in_null_inputs", files={"db.jaspar": database}, args=["--version"], status=0,
         check=null_runs, timeout=1800),
    # Refusals: one line, exit 1, the outputs left alone.
    dict(name="enrich_tsv_needs_enrich", files={"in.fa": planted},
         args=["-i", "in.fa", "--enrich-tsv", "e.tsv"], status=1, stdout="",
         stderr="Option --enrich-tsv needs --enrich.\n"),
    dict(name="enrich_database_missing", files={"in.fa": planted},
         args=["-i", "in.fa", "--enrich", "none.jaspar"], status=1, stdout="",
         stderr="Can't open motif file none.jaspar.\n"),
    dict(name="enrich_database_without_motifs", files={"in.fa": planted, "db.meme": "MEME version 4\n"},
         args=["-i", "in.fa", "--enrich", "db.meme"], status=1, stdout="",
         stderr="Motif file db.meme holds no motif.\n"),
    dict(name="enrich_database_malformed", files={"in.fa": planted, "db.jaspar": ">a x\nA [1 2]\nC [1 2]\nG [1 x]\n"},
         args=["-i", "in.fa", "--enrich", "db.jaspar"], status=1, stdout="",
         stderr="Motif file db.jaspar line 4: 'x' is not a count.\n"),
    dict(name="enrich_tsv_is_the_database", files={"in.fa": planted, "db.jaspar": database},
         args=["-i", "in.fa", "--enrich", "db.jaspar", "--enrich-tsv", "db.jaspar"], status=1, stdout="",
         stderr="Output file db.jaspar is an input file.\n", unchanged=["db.jaspar"]),
    dict(name="centred_with_peaks", files=genome_files,
         args=["--peaks", "peaks.narrowPeak", "--genome", "genome.fa", "--centred"], status=1, stdout="",
         stderr="Option --centred is for -i input: --peaks windows are centred on their summits already.\n"),
    dict(name="enrich_with_scan", files={"in.fa": planted, "db.jaspar": database},
         args=["-i", "in.fa", "--scan", "db.jaspar", "--enrich", "db.jaspar"], status=1, stdout="",
         stderr="Option --enrich is not used with --scan: --scan-summary tells the scanned motifs' enrichment.\n"),
    dict(name="centred_with_scan", files={"in.fa": planted, "db.jaspar": database},
         args=["-i", "in.fa", "--scan", "db.jaspar", "--centred"], status=1, stdout="",
         stderr="Option --centred is not used with --scan.\n"),
    dict(name="scan_summary_needs_scan", files={"in.fa": planted},
         args=["-i", "in.fa", "--scan-summary", "s.tsv"], status=1, stdout="",
         stderr="Option --scan-summary needs --scan.\n"),
    dict(name="scan_summary_of_standard_input", files={"db.jaspar": database}, stdin=planted,
         args=["-i", "-", "-b", "db.jaspar", "--scan", "db.jaspar", "--scan-summary", "s.tsv"], status=1, stdout="",
         stderr="--scan-summary reads the input twice: give -i a file, not standard input.\n"),
    dict(name="old_table_kept_on_refusal", files={"in.fa": planted, "e.tsv": "old\n"},
         args=["-i", "in.fa", "--enrich-tsv", "e.tsv"], status=1, stdout="",
         stderr="Option --enrich-tsv needs --enrich.\n", unchanged=["e.tsv"]),
]

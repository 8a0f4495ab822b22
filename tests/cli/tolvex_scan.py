"""Command-line cases of scan mode (--scan) and of known motifs (--known):
planted sites at their coordinates on both strands, the same output on any
number of threads (a long input read in several batches on one thread), the
BED file, Tolvex's own MEME file scanned, and the refusals."""
import functools
import os
import re
import subprocess
import tempfile

from tolvex_cases import example_file

PROG = "Tolvex"
HERE = os.path.dirname(os.path.abspath(__file__))
MOTIFS = os.path.join(HERE, "..", "..", "examples", "motifs")


def motif_file(name):
    with open(os.path.join(MOTIFS, name)) as f:
        return f.read()


# A sharp motif for TTGACGCA, counts of 20 sites.
SHARP = ">S1 sharp\n" + "".join(
    "%s [%s]\n" % (b, " ".join("17" if c == b else "1" for c in "TTGACGCA")) for b in "ACGT")


def lcg_bases(n, seed):
    x, out = seed, []
    for _ in range(n):
        x = (x * 6364136223846793005 + 1442695040888963407) % 2 ** 64
        out.append("ACGT"[(x >> 33) % 4])
    return "".join(out)


def planted():
    """s1: TTGACGCA forward at 31..38; s2: on the reverse strand at 101..108
    (TGCGTCAA forward), in 60-base lines; an N-run that holds no site."""
    s1 = lcg_bases(30, 1) + "TTGACGCA" + lcg_bases(62, 2)
    s2 = lcg_bases(100, 3) + "TGCGTCAA" + "NNNNN" + lcg_bases(47, 4)
    lines = lambda s: "".join(s[i:i + 60] + "\n" for i in range(0, len(s), 60))
    return ">s1 first\n" + lines(s1) + ">s2\n" + lines(s2)


HEADER = ["motif_id", "motif_alt_id", "sequence_name", "start", "stop", "strand", "score", "p-value", "q-value",
          "matched_sequence"]


def rows(d, name, comments=False):
    """The table's lines as lists of cells; its '#' lines left out (or only
    those, with comments)."""
    with open(os.path.join(d, name)) as f:
        lines = f.read().splitlines()
    return [l.split("\t") for l in lines if l.startswith("#") == comments]


def planted_found(d, res):
    got = rows(d, "sites.tsv")
    assert got[0] == HEADER, got[0]
    sharp = [(r[1], r[2], r[3], r[4], r[5], r[9]) for r in got[1:] if r[0] == "S1"]
    assert ("sharp", "s1 first", "31", "38", "+", "TTGACGCA") in sharp, sharp
    assert ("sharp", "s2", "101", "108", "-", "TTGACGCA") in sharp, sharp
    assert all(float(r[7]) < 1e-4 for r in got[1:])
    notes = rows(d, "sites.tsv", comments=True)
    assert len(notes) == 1 and notes[0][0].startswith("# Tolvex ") and "; command: Tolvex -i in.fa --scan" in \
        notes[0][0], notes
    bed = rows(d, "sites.bed")
    assert ["s1", "30", "38", "S1"] == bed[[r[0] for r in got[1:]].index("S1")][:4], bed
    assert len(bed) == len(got) - 1


@functools.cache
def long_input():
    """About 3 million bases: a long record in 60-base lines, one of 1.5 MB
    on one line, and short ones, with the sharp motif planted here and there."""
    out = []
    for k in range(3):
        s = list(lcg_bases((1_000_000, 1_500_000, 30_000)[k], 10 + k))
        for at in range(997, len(s) - 10, 77_777):
            s[at:at + 8] = "TTGACGCA" if at % 2 else "TGCGTCAA"
        s = "".join(s)
        body = s + "\n" if k == 1 else "".join(s[i:i + 60] + "\n" for i in range(0, len(s), 60))
        out.append(">long%d\n%s" % (k, body))
    return "".join(out) + ">short\nACGTNNTTGACGCAAC\n>empty\n"


def same_on_one_thread(d, res):
    got = open(os.path.join(d, "sites.tsv"), "rb").read()
    with tempfile.TemporaryDirectory() as t:
        with open(os.path.join(t, "in.fa"), "w") as f:
            f.write(long_input())
        with open(os.path.join(t, "db.jaspar"), "w") as f:
            f.write(SHARP + motif_file("known.jaspar"))
        one = subprocess.run([EXES["Tolvex"], "-i", "in.fa", "--scan", "db.jaspar", "--scan-p", "1e-3",
                              "--threads", "1", "-o", "one.tsv"], cwd=t, capture_output=True, timeout=300)
        assert one.returncode == 0, one.stderr
        want = open(os.path.join(t, "one.tsv"), "rb").read()
    table = lambda t: [l for l in t.splitlines() if not l.startswith(b"#")]
    assert table(got) == table(want), "8 threads and 1 thread differ"
    sites = [l.split(b"\t") for l in table(got)[1:]]
    assert len(sites) > 100, len(sites)
    starts = [(int(r[3]), r[0]) for r in sites if r[2] == b"long0"]
    assert starts == sorted(starts), "sites out of input order"
    assert (b"short", b"7", b"14", b"+") in [(r[2], r[3], r[4], r[5]) for r in sites if r[0] == b"S1"]
    q_values_follow_p_values([[c.decode() for c in r] for r in sites])


def q_values_follow_p_values(table):
    """Benjamini-Hochberg over the rows: q at least p, at most 1, and in the
    order of the p-values (their ties aside: the table prints 3 digits)."""
    pq = sorted((float(r[7]), float(r[8])) for r in table)
    assert all(p <= q * 1.0005 and q <= 1 for p, q in pq), [x for x in pq if x[0] > x[1] * 1.0005][:3]
    assert all(a[1] <= b[1] for a, b in zip(pq, pq[1:])), "q-values out of the p-values' order"
    # The largest p-value's q is that p-value itself (n / rank = 1).
    assert pq[-1][1] == float("%.3g" % pq[-1][0]), pq[-1]


def own_meme_scanned(d, res):
    """The search's own MEME file, scanned over the same input, finds the
    planted motif in the first ten sequences."""
    sub = subprocess.run([EXES["Tolvex"], "-i", "peaks.fa", "--scan", "m.meme", "-r", "1", "-o", "scan.tsv"],
                         cwd=d, capture_output=True, timeout=120)
    assert sub.returncode == 0, sub.stderr
    seqs = {r[2].split()[0] for r in rows(d, "scan.tsv")[1:]}
    assert {"peak_%02d" % k for k in range(1, 11)} <= seqs, seqs


def named_by_known(d, res):
    """Motif 1 is the planted motif, TV0001.1 of the bundled files: its
    label is the MEME file's alternative name and heads the page's matches;
    the text report is the one of a run without --known."""
    meme = open(os.path.join(d, "m.meme")).read()
    assert re.search(r"^MOTIF 1-\w+ TOL1\(TV0001\.1\)$", meme, re.M), meme[:300]
    page = open(os.path.join(d, "r.html")).read()
    first = page.index('<div class="known">')
    assert page.index("<td>TV0001.1</td>", first) < page.index("</table>", first), "TV0001.1 not listed"
    plain = subprocess.run([EXES["Tolvex"]] + EXAMPLE_RUN[:-1] + ["plain.txt"], cwd=d,
                           capture_output=True, timeout=120)
    assert plain.returncode == 0
    strip = lambda t: [l for l in t.splitlines() if not l.startswith("Total time")]
    assert strip(open(os.path.join(d, "report.txt")).read()) == strip(open(os.path.join(d, "plain.txt")).read())


EVEN = (("%f " % -1.386294) * 4 + "\n") * 85

EXAMPLE_RUN = ["-i", "peaks.fa", "--seed", "3", "-g", "1", "-o", "report.txt"]

# The input's bases counted from the mapped file must be those of the
# streamed reading (which gzip input takes): text before the first header,
# headers full of bases, lower case, CRLF, blank lines, other letters.
ODD = ("ACGTACGT text before any header\n>h1 ACGTTTTT\r\n" + lcg_bases(200, 5).lower() + "\r\n\n"
       "TTGACGCA" + lcg_bases(300, 6) + "NNRY\n>h2\n" + lcg_bases(150, 7) + "\n")


def same_as_streamed(d, res):
    import gzip
    with open(os.path.join(d, "in.fa"), "rb") as f, open(os.path.join(d, "in.fa.gz"), "wb") as g:
        g.write(gzip.compress(f.read()))
    r = subprocess.run([EXES["Tolvex"], "-i", "in.fa.gz", "--scan", "db.jaspar", "--scan-p", "0.01", "-o", "z.tsv"],
                       cwd=d, capture_output=True, timeout=120)
    assert r.returncode == 0, r.stderr
    got, want = rows(d, "sites.tsv"), rows(d, "z.tsv")
    assert len(got) > 5 and got == want, (len(got), len(want))


def long_named_on_genome(d, res):
    """A sequence named chrom:start-end read in several batches (one thread:
    a million bases a batch): its BED lines are put on the genome once its
    length is known, each at the name's start plus the table's."""
    table = [r for r in rows(d, "sites.tsv")[1:] if r[2] == "chrL:5000-1005000"]
    bed = [r for r in rows(d, "sites.bed") if r[0] == "chrL"]
    assert len(table) > 20 and len(table) == len(bed), (len(table), len(bed))
    assert max(int(r[3]) for r in table) > 900_000, "the sites of the later batches are missing"
    for t, b in zip(table, bed):
        assert int(b[1]) == 5000 + int(t[3]) - 1 and int(b[2]) == 5000 + int(t[4]) and b[5] == t[5], (t, b)
    assert all(r[0] in ("chrL", "long1", "long2", "short") for r in rows(d, "sites.bed")), "a name placed wrongly"


def unnamed_sequences_numbered(d, res):
    """A sequence whose name is empty or begins with a blank is named by its
    number in BED lines: never an empty chromosome; the table names the
    unnamed one so too."""
    bed = rows(d, "sites.bed")
    assert bed and all(all(cell != "" for cell in r) and len(r) == 6 for r in bed), bed
    assert {r[0] for r in bed} == {"seq1", "seq2", "s3"}, bed
    table = rows(d, "sites.tsv")[1:]
    assert {r[2] for r in table} == {"seq1", " lead", "s3"}, [r[2] for r in table]


# Random count matrices of width 20, enough of them that their scan
# matrices fill several batches.
def many_motifs(n, seed, first=0):
    x, out = seed, []
    for k in range(first, first + n):
        out.append(">DB%05d.1 F%d\n" % (k, k))
        for b in "ACGT":
            cells = []
            for _ in range(20):
                x = (x * 6364136223846793005 + 1442695040888963407) % 2 ** 64
                cells.append(str(1 + (x >> 33) % 30))
            out.append("%s [ %s ]\n" % (b, " ".join(cells)))
    return "".join(out)


def table_cells(d, name, q=True):
    """The table's rows, without its '#' line (and without the q-values)."""
    return [r if q else r[:8] + r[9:] for r in rows(d, name)[1:]]


def batches_as_one_database(d, res):
    """A database scanned in several batches of motifs gives the rows of its
    two halves scanned apart, merged into input order (sequence, start,
    motif): the batches change nothing but memory. Standard input, read
    once and kept, gives the same table."""
    got = table_cells(d, "all.tsv")
    assert len(got) > 200, len(got)
    for half in ("a", "b"):
        r = subprocess.run([EXES["Tolvex"], "-i", "in.fa", "-f", "m.bg", "--scan", half + ".jaspar", "--scan-p", "1e-3",
                            "-o", half + ".tsv"], cwd=d, capture_output=True, timeout=300)
        assert r.returncode == 0, r.stderr
    seqs = {"s%d" % k: k for k in range(1, 4)}
    key = lambda r: (seqs[r[2]], int(r[3]), int(r[0][2:7]), r[5] == "-")
    merged = sorted(table_cells(d, "a.tsv", q=False) + table_cells(d, "b.tsv", q=False), key=key)
    assert [r[:8] + r[9:] for r in got] == merged, "the batches' rows differ from the halves'"
    q_values_follow_p_values(got)
    with open(os.path.join(d, "in.fa"), "rb") as f:
        r = subprocess.run([EXES["Tolvex"], "-i", "-", "-f", "m.bg", "--scan", "db.jaspar", "--scan-p", "1e-3",
                            "-o", "stdin.tsv"], cwd=d, stdin=f, capture_output=True, timeout=300)
    assert r.returncode == 0, r.stderr
    assert table_cells(d, "stdin.tsv") == got, "standard input scanned otherwise"


BATCH_INPUT = ">s1\n" + lcg_bases(3000, 21) + "\n>s2\n" + lcg_bases(500, 22) + "\n>s3\n" + lcg_bases(1200, 23) + "\n"


def sanitized():
    name = os.environ.get("TOLVEX_SANITIZER", "")
    return "a sanitizer build (%s) cannot start under a cap on its address space" % name if name else None


CASES = [
    dict(name="input_counts_mapped_as_streamed", files={"in.fa": ODD, "db.jaspar": SHARP},
         args=["-i", "in.fa", "--scan", "db.jaspar", "--scan-p", "0.01", "-o", "sites.tsv"], status=0, stdout="",
         stderr="", check=same_as_streamed),
    dict(name="planted_sites_both_strands", files={"in.fa": planted, "db.jaspar": SHARP},
         args=["-i", "in.fa", "--scan", "db.jaspar", "-o", "sites.tsv", "--scan-bed", "sites.bed"],
         status=0, stdout="", stderr="", check=planted_found),
    dict(name="table_on_standard_output_by_default", files={"in.fa": planted, "db.jaspar": SHARP},
         args=["-i", "in.fa", "--scan", "db.jaspar", "--scan-p", "5e-5"], status=0, stderr="",
         stdout_re=r"# Tolvex [^\n]*; command: Tolvex -i in.fa --scan db.jaspar --scan-p 5e-5; [^\n]*\n"
                   r"motif_id\tmotif_alt_id\tsequence_name\tstart\tstop\tstrand\tscore\tp-value\tq-value\t"
                   r"matched_sequence\n"
                   r"S1\tsharp\ts1 first\t31\t38\t\+\t[0-9.]+\t[0-9.e-]+\t[0-9.e-]+\tTTGACGCA\n"
                   r"S1\tsharp\ts2\t101\t108\t-\t[0-9.]+\t[0-9.e-]+\t[0-9.e-]+\tTTGACGCA\n"),
    dict(name="standard_input_with_a_model", files={"db.jaspar": SHARP, "m.bg": EVEN}, stdin=planted,
         args=["-i", "-", "-f", "m.bg", "--scan", "db.jaspar", "--scan-p", "5e-5"], status=0, stderr="",
         stdout_re=r"# [^\n]*\nmotif_id\t[^\n]*\nS1\tsharp\ts1 first\t31\t38\t\+[^\n]*\nS1\tsharp\ts2\t101\t108\t-[^\n]*\n"),
    dict(name="threads_8_same_as_1", files={"in.fa": long_input, "db.jaspar": SHARP + motif_file("known.jaspar")},
         args=["-i", "in.fa", "--scan", "db.jaspar", "--scan-p", "1e-3", "--threads", "8", "-o", "sites.tsv"],
         status=0, stderr="", check=same_on_one_thread),
    dict(name="own_meme_file_scanned", files={"peaks.fa": example_file("peaks.fa")},
         args=EXAMPLE_RUN + ["--meme", "m.meme", "-w", "10"], status=0, check=own_meme_scanned),
    dict(name="known_names_the_planted_motif",
         files={"peaks.fa": example_file("peaks.fa"), "db.meme": motif_file("known.meme")},
         args=EXAMPLE_RUN + ["--known", "db.meme", "--meme", "m.meme", "--html", "r.html"], status=0,
         check=named_by_known),
    dict(name="long_sequence_named_on_genome",
         files={"in.fa": lambda: long_input().replace(">long0\n", ">chrL:5000-1005000\n"), "db.jaspar": SHARP},
         args=["-i", "in.fa", "--scan", "db.jaspar", "--threads", "1", "-o", "sites.tsv", "--scan-bed", "sites.bed"],
         status=0, stdout="", stderr="", check=long_named_on_genome),
    dict(name="unnamed_sequences_numbered_in_bed",
         files={"in.fa": ">\n" + lcg_bases(40, 8) + "TTGACGCA\n> lead\nTGCGTCAA" + lcg_bases(30, 9) + "\n>s3\nTTGACGCA\n",
                "db.jaspar": SHARP},
         args=["-i", "in.fa", "--scan", "db.jaspar", "-o", "sites.tsv", "--scan-bed", "sites.bed"],
         status=0, stdout="", stderr="", check=unnamed_sequences_numbered),
    dict(name="database_in_batches_as_one",
         files={"in.fa": BATCH_INPUT, "m.bg": EVEN, "db.jaspar": lambda: many_motifs(2400, 5),
                "a.jaspar": lambda: many_motifs(2400, 5)[:many_motifs(2400, 5).index(">DB01200.1")],
                "b.jaspar": lambda: many_motifs(2400, 5)[many_motifs(2400, 5).index(">DB01200.1"):]},
         args=["-i", "in.fa", "-f", "m.bg", "--scan", "db.jaspar", "--scan-p", "1e-3", "-o", "all.tsv"],
         status=0, stdout="", stderr="", check=batches_as_one_database),
    # The memory of a large database is bounded by its batches: 6000 motifs
    # of width 20 took more than 2 GB of address space at once, and now run
    # under 400 MB.
    dict(name="large_database_in_bounded_memory", skip=sanitized,
         files={"in.fa": BATCH_INPUT, "m.bg": EVEN, "db.jaspar": lambda: many_motifs(6000, 7)},
         args=["-i", "in.fa", "-f", "m.bg", "--scan", "db.jaspar", "--scan-p", "1e-4", "--threads", "2",
               "-o", "big.tsv"],
         wrap=["prlimit", "--as=%d" % (600 << 20), "--"], status=0, stdout="", stderr=""),
    # A NUL ends a line's text, as the search reads it: the rest of its line
    # (a digit, a tab, a site) is neither refused nor scanned, in a header
    # as in a sequence line.
    dict(name="nul_ends_a_line", files={"db.jaspar": SHARP, "m.bg": EVEN,
                                        "in.fa": ">s1 x\0tail 2\n" + lcg_bases(30, 1) + "TTGACGCA\0" + "7\tTTGACGCA\nACGT\n"},
         args=["-i", "in.fa", "-f", "m.bg", "--scan", "db.jaspar", "--scan-p", "5e-5"], status=0, stderr="",
         stdout_re=r"# [^\n]*\nmotif_id\t[^\n]*\nS1\tsharp\ts1 x\t31\t38\t\+\t[^\n]*\tTTGACGCA\n"),
    # Refusals: one line, exit 1.
    dict(name="malformed_motif_file", files={"in.fa": planted, "db.jaspar": ">a x\nA [1 2]\nC [1 2]\nG [1 x]\nT [1 2]\n"},
         args=["-i", "in.fa", "--scan", "db.jaspar"], status=1, stdout="",
         stderr="Motif file db.jaspar line 4: 'x' is not a count.\n"),
    dict(name="known_without_motifs", files={"in.fa": planted, "db.meme": "MEME version 4\n"},
         args=["-i", "in.fa", "--known", "db.meme"], status=1, stdout="",
         stderr="Motif file db.meme holds no motif.\n"),
    dict(name="missing_motif_file", files={"in.fa": planted},
         args=["-i", "in.fa", "--scan", "none.meme"], status=1, stdout="",
         stderr="Can't open motif file none.meme.\n"),
    dict(name="output_is_the_motif_file", files={"in.fa": planted, "db.jaspar": SHARP},
         args=["-i", "in.fa", "--scan", "db.jaspar", "-o", "db.jaspar"], status=1, stdout="",
         stderr="Output file db.jaspar is an input file.\n", unchanged=["db.jaspar"]),
    dict(name="scan_p_refused", files={"in.fa": planted, "db.jaspar": SHARP},
         args=["-i", "in.fa", "--scan", "db.jaspar", "--scan-p", "0"], status=1, stdout="",
         stderr="Wrong p-value: --scan-p takes a number above 0 and at most 1.\n"),
    dict(name="scan_bed_needs_scan", files={"in.fa": planted},
         args=["-i", "in.fa", "--scan-bed", "x.bed"], status=1, stdout="",
         stderr="Option --scan-bed needs --scan.\n"),
    dict(name="search_outputs_refused_in_scan_mode", files={"in.fa": planted, "db.jaspar": SHARP, "m.meme": "old\n"},
         args=["-i", "in.fa", "--meme", "m.meme", "--scan", "db.jaspar"], status=1, stdout="",
         stderr="Options --meme, --sites, --sites-bed, --html, --summary and --logos are not used with --scan.\n", unchanged=["m.meme"]),
    dict(name="standard_input_needs_a_background", files={"db.jaspar": SHARP}, stdin=planted,
         args=["-i", "-", "--scan", "db.jaspar"], status=1, stdout="",
         stderr="Scanning standard input needs a background: give -f or -b.\n"),
    dict(name="scanned_input_not_fasta", files={"in.bed": "chr1\t10\t20\n", "db.jaspar": SHARP},
         args=["-i", "in.bed", "--scan", "db.jaspar"], status=1, stdout="",
         stderr="Input sequence file in.bed line 1 holds a tab or a digit: not a FASTA sequence.\n"),
    dict(name="scanned_input_digit_late", files={"in.fa": lambda: planted() + ">s3\nACGT\nAC1T\n", "db.jaspar": SHARP},
         args=["-i", "in.fa", "--scan", "db.jaspar"],
         status=1, stderr="Input sequence file in.fa line 10 holds a tab or a digit: not a FASTA sequence.\n"),
    dict(name="scanned_input_empty", files={"in.fa": "", "db.jaspar": SHARP},
         args=["-i", "in.fa", "--scan", "db.jaspar"], status=1, stdout="",
         stderr="No sequences in input sequence file.\n"),
]

"""Command-line cases of the genome inputs: Tolvex --peaks with --genome (its
ranking, windows, --write-fasta, genome coordinates of the sites, every
refusal) and Vardel --regions, on the generated genome of
tests/genome/genome_data.py, bgzip-compressed and indexed here with Debian's
bgzip and samtools."""
import gzip
import os
import re
import stat
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "genome"))
import genome_data as gd  # noqa: E402
from vardel_cases import expected  # noqa: E402  (the model worked out from its definition)

PROG = "Tolvex"
HERE = os.path.dirname(os.path.abspath(__file__))
EXES = {}  # set by clitest before a check runs
TIME_RE = re.compile(rb"Total time \d+:\d+:\d+\.\n")

SEQS, PLANTED = gd.make()
GENOME = gd.fasta_text(SEQS)
NARROW = gd.narrowpeak_text()
BED = gd.bed_text()
RUN = ["-w", "10", "-t", "8", "-r", "2", "--seed", "7"]


def bgzip_genome(d, name="genome.fa.gz", index=True):
    with open(os.path.join(d, name), "wb") as f:
        subprocess.run(["bgzip", "-c"], input=GENOME.encode(), stdout=f, check=True)
    if index:
        subprocess.run(["samtools", "faidx", name], cwd=d, check=True)


# --- what the windows should be, worked out here ----------------------------

def ranked(peaks, by, columns):
    """The peaks in ranking order: highest first, ties in file order."""
    key = {"signal": 4, "pvalue": 5, "qvalue": 6, "score": 7}.get(by)
    if by is None:
        key = 4 if columns == 10 else 7 if columns >= 5 else None
    return list(peaks) if key is None else sorted(peaks, key=lambda p: -p[key])


def windows(peaks, size=100, summits=True):
    """(chrom, start, end) of each window, cut at the chromosome's ends."""
    lengths = {name: n for name, n, _ in gd.CHROMS}
    out = []
    for p in peaks:
        chrom, start, end, summit = p[:4]
        if size == 0:
            out.append((chrom, start, end))
            continue
        c = start + summit if summits and summit >= 0 else start + (end - start) // 2
        a = c - size // 2
        out.append((chrom, max(a, 0), min(a + size, lengths[chrom])))
    return out


def fasta_of(wins):
    text = []
    for chrom, a, b in wins:
        s = SEQS[chrom][a:b]
        text.append(">%s:%d-%d\n" % (chrom, a, b) + "".join(s[i:i + 60] + "\n" for i in range(0, len(s), 60)))
    return "".join(text)


def names_of(fasta):
    return [l[1:] for l in fasta.splitlines() if l.startswith(">")]


def report(d, name):
    with open(os.path.join(d, name), "rb") as f:
        return TIME_RE.sub(b"", f.read())


def lines(d, name):
    """A table's rows, without the comment line that names the run."""
    with open(os.path.join(d, name)) as f:
        return [l.rstrip("\n").split("\t") for l in f if not l.startswith("# Tolvex ")]


def run(d, args):
    return subprocess.run([EXES["Tolvex"]] + args, cwd=d, capture_output=True, timeout=120)


def sites_hold_their_letters(sites):
    """Each site's genome coordinates hold its letters (N drawn at random aside)."""
    assert sites[0][8:] == ["chrom", "chromStart", "chromEnd"], sites[0]
    for r in sites[1:]:
        g = SEQS[r[8]][int(r[9]):int(r[10])].upper()
        if "N" not in g:
            assert (g if r[4] == "+" else gd.revcomp(g)) == r[6], (r, g)


# 120 windows of 90 bases along chr1 and chr2, in file order: with
# --holdout every fifth is left out of the search and of the sites' places.
HOLDOUT_BED = "".join("%s\t%d\t%d\n" % (c, k * 30, k * 30 + 90) for c, n in (("chr1", 70), ("chr2", 50))
                      for k in range(n))


def scan_on_genome(d, res):
    """--scan over the --peaks windows: the BED file is on the genome, each
    site's coordinates hold its letters, and the planted sites of the
    strongest peaks are among them, on their strands."""
    tsv = [l.split("\t") for l in read_text(d, "sites.tsv").splitlines() if not l.startswith("#")][1:]
    bed = [l.split("\t") for l in read_text(d, "s.bed").splitlines()]
    assert tsv and len(tsv) == len(bed), (len(tsv), len(bed))
    for t, b in zip(tsv, bed):
        g = SEQS[b[0]][int(b[1]):int(b[2])].upper()
        chrom, span = t[2].split(":")
        assert b[0] == chrom and int(b[1]) == int(span.split("-")[0]) + int(t[3]) - 1, (t, b)
        if "N" not in g:
            assert (g if b[5] == "+" else gd.revcomp(g)) == t[9], (t, b, g)
    found = {(b[0], int(b[1]), b[5]) for b in bed}
    for chrom, at, strand in PLANTED[:4]:
        assert (chrom, at, strand) in found, (chrom, at, strand, sorted(found)[:10])


def renamed(text, rename, reverse=False):
    """A FASTA text with each header renamed (rename(chrom, start, end)),
    its sequence reverse-complemented with reverse."""
    out = []
    for rec in text.split(">")[1:]:
        head, body = rec.split("\n", 1)
        chrom, span = head.split(":")
        a, b = (int(x) for x in span.split("-"))
        seq = body.replace("\n", "")
        if reverse:
            seq = gd.revcomp(seq.upper())
        out.append(">%s\n%s\n" % (rename(chrom, a, b), seq))
    return "".join(out)


def scan_names_on_genome(d, res):
    """The windows written with --write-fasta, scanned with -i: their names
    put --scan-bed on the genome, the same lines as the --peaks run's;
    samtools' 1-based names and bedtools' "name::" and "(-)" (the reverse
    strand, the sequence reverse-complemented) too. A name whose span is not
    the sequence's length stays the sequence's own."""
    want = read_text(d, "p.bed")
    assert want.count("\n") > 20, want
    fasta = read_text(d, "w.fa")
    variants = {
        "same.fa": fasta,
        "samtools.fa": renamed(fasta, lambda c, a, b: "%s:%d-%d" % (c, a + 1, b)),
        "named.fa": renamed(fasta, lambda c, a, b: "peak%d::%s:%d-%d(+)" % (a, c, a, b)),
        "minus.fa": renamed(fasta, lambda c, a, b: "%s:%d-%d(-)" % (c, a, b), reverse=True),
    }
    for name, text in variants.items():
        with open(os.path.join(d, name), "w") as f:
            f.write(text)
        r = run(d, ["-i", name, "--scan", "known.meme", "--scan-p", "1e-3", "--scan-bed", name + ".bed", "-o",
                    name + ".tsv"])
        assert r.returncode == 0, r.stderr
        got = read_text(d, name + ".bed")
        if name == "minus.fa":
            assert sorted(got.splitlines()) == sorted(want.splitlines()), name
        else:
            assert got == want, name
    # One base short of its name: not placed.
    first, rest = fasta.split("\n", 1)
    with open(os.path.join(d, "short.fa"), "w") as f:
        f.write(first + "\n" + rest[1:])
    r = run(d, ["-i", "short.fa", "--scan", "known.meme", "--scan-p", "1e-3", "--scan-bed", "short.bed", "-o",
                "short.tsv"])
    assert r.returncode == 0, r.stderr
    own = [l.split("\t") for l in read_text(d, "short.bed").splitlines() if l.startswith(first[1:] + "\t")]
    table = [l.split("\t") for l in read_text(d, "short.tsv").splitlines() if l.startswith("TV")]
    mine = [t for t in table if t[2] == first[1:]]
    assert own and len(own) == len(mine), (own, mine)
    assert [int(b[1]) for b in own] == [int(t[3]) - 1 for t in mine], (own[:3], mine[:3])


def distinct_bed(d, res):
    """--distinct alone makes --sites-bed carry the distinct motifs: the
    representatives, in the order of a --summary of the same run."""
    r = run(d, ["--peaks", "peaks.narrowPeak", "--genome", "genome.fa.gz", "--summary", "t.tsv", "-o", "o2.txt",
                "-g", "1"] + RUN)
    assert r.returncode == 0, r.stderr
    reps = [l.split("\t")[1] for l in read_text(d, "t.tsv").splitlines()[1:]
            if not l.startswith("#") and l.split("\t")[10] == "yes"][:2]
    names = []
    for b in lines(d, "s.bed"):
        if b[3] not in names:
            names.append(b[3])
    assert names == ["%d-%s" % (k + 1, c) for k, c in enumerate(reps)], (names, reps)


def read_text(d, name):
    with open(os.path.join(d, name)) as f:
        return f.read()


def main_run_check(d, res):
    # The windows as read, soft-masked runs in lower case.
    with open(os.path.join(d, "w.fa")) as f:
        got = f.read()
    assert got == fasta_of(windows(ranked(gd.PEAKS, None, 10))), got[:300]
    assert re.search("[acgt]", got), "the soft-masked runs are lost"
    # -i of that file is the same run, byte for byte.
    again = run(d, ["-i", "w.fa"] + RUN + ["-o", "r2.txt", "--sites", "s2.tsv", "--sites-bed", "s2.bed"])
    assert again.returncode == 0, again.stderr
    assert report(d, "r.txt") == report(d, "r2.txt"), "the -i run's report differs"
    # Its sequences' names place them on the genome: the same BED lines.
    assert lines(d, "s2.bed") == lines(d, "s.bed"), "the -i run's site BED file differs"
    sites, sites2 = lines(d, "s.tsv"), lines(d, "s2.tsv")
    assert [r[:8] for r in sites] == sites2, "the site tables differ"
    assert sites[0][8:] == ["chrom", "chromStart", "chromEnd"], sites[0]
    # Motif 1 is the planted one, and every planted site of the top windows
    # is among its sites, where the genome has it.
    assert sites[1][1] in (gd.MOTIF, gd.revcomp(gd.MOTIF)), sites[1]
    found = {(r[8], int(r[9])) for r in sites[1:] if r[0] == "1"}
    top = {(w[0]) for w in windows(ranked(gd.PEAKS, None, 10))[:8]}
    assert top
    for chrom, at, strand in PLANTED[:4]:
        assert (chrom, at) in found, (chrom, at, sorted(found))
    # Each site's genome coordinates hold its letters (N drawn at random aside).
    bed = lines(d, "s.bed")
    assert len(bed) == len(sites) - 1
    best = {}
    for r in sites[1:]:
        best[r[0]] = max(best.get(r[0], 0.0), float(r[7]))
    sites_hold_their_letters(sites)
    for r, b in zip(sites[1:], bed):
        assert int(r[10]) - int(r[9]) == 10 and r[8] == b[0] and r[9] == b[1] and r[10] == b[2], (r, b)
        assert b[3] == "%s-%s" % (r[0], r[1]) and b[5] == r[4], (r, b)
        llr = float(r[7])
        assert int(b[4]) == (round(1000 * llr / best[r[0]]) if llr > 0 else 0), (r, b)


def order_check(by, columns, size=100, summits=True, source=None):
    peaks = source if source is not None else gd.PEAKS

    def check(d, res):
        with open(os.path.join(d, "w.fa")) as f:
            got = f.read()
        assert got == fasta_of(windows(ranked(peaks, by, columns), size, summits)), names_of(got)
    return check


def fai_made_as_samtools_makes_it(d, res):
    with open(os.path.join(d, "genome.fa.fai")) as f:
        ours = f.read()
    os.mkdir(os.path.join(d, "ref"))
    with open(os.path.join(d, "ref", "genome.fa"), "w") as f:
        f.write(GENOME)
    subprocess.run(["samtools", "faidx", "genome.fa"], cwd=os.path.join(d, "ref"), check=True)
    with open(os.path.join(d, "ref", "genome.fa.fai")) as f:
        assert ours == f.read(), ours
    assert [n for n in os.listdir(d) if n.startswith(".")] == [], "a temporary is left"


def read_only_folder(d):
    os.mkdir(os.path.join(d, "ro"))
    with open(os.path.join(d, "ro", "g.fa"), "w") as f:
        f.write(">c1\nACGTACGTAC\n")
    os.chmod(os.path.join(d, "ro"), stat.S_IRUSR | stat.S_IXUSR)


def as_root():
    return "root ignores the folder's permissions" if os.geteuid() == 0 else None


PROGRESS = ("Read input.\nWindows: %d, clipped at a chromosome end: %d.\nFind candidate motifs.\n"
            "Scan all inputs using candidate motifs.\nRefine candidate motifs.\nPrint results.\n")
SMALL = ["-w", "8", "-t", "2", "-s", "2", "-r", "1", "--seed", "3", "-o", "r.txt"]
TINY_GENOME = ">c1\nACGTACGTAC\nACGTAC\n>c2\nACGT\n"
# Peaks near both ends of chrM (180 bases) and the start of chr1.
EDGES = [("chrM", 10, 40, 5, 9.0, 0, 0, 0), ("chrM", 150, 180, -1, 8.0, 0, 0, 0),
         ("chr1", 0, 20, 3, 7.0, 0, 0, 0)]
EDGES_NP = "".join("%s\t%d\t%d\tp\t0\t.\t%g\t1\t1\t%d\n" % (p[0], p[1], p[2], p[4], p[3]) for p in EDGES)


def refusal(name, args, message, files=None, setup=None, skip=None, prog="Tolvex", fasta=True):
    """A refused run: one line, exit 1, the report and the --write-fasta
    file (given first) left as they were."""
    f = {"g.fa": TINY_GENOME, "keep.fa": "old\n", "out.txt": "old report\n"}
    f.update(files or {})
    fasta = fasta and prog == "Tolvex"
    c = dict(name=name, prog=prog, args=["-o", "out.txt"] + (["--write-fasta", "keep.fa"] if fasta else []) + args,
             files=f, status=1, unchanged=["keep.fa", "out.txt"])
    if prog == "Tolvex":
        c.update(stderr=message + "\n", stdout="")
    else:
        c.update(stdout=message + "\n")
    if setup:
        c["setup"] = setup
    if skip:
        c["skip"] = skip
    return c


PEAKS_G = ["--peaks", "p.bed", "--genome", "g.fa"]
REGIONS_G = ["-i", "g.fa", "--regions", "p.bed"]

REFUSALS = [
    refusal("too_few_columns", PEAKS_G, "Peak file p.bed line 2: too few columns (2; 3 needed).",
            {"p.bed": "c1\t0\t5\nc1\t5\n"}),
    refusal("start_not_a_number", PEAKS_G, "Peak file p.bed line 3: start is not a whole number.",
            {"p.bed": "track name=x\n# a comment\nc1\tx\t9\n"}),
    refusal("negative_start", PEAKS_G, "Peak file p.bed line 1: start is not a whole number.",
            {"p.bed": "c1\t-5\t9\n"}),
    refusal("end_not_a_number", PEAKS_G, "Peak file p.bed line 1: end is not a whole number.",
            {"p.bed": "c1\t0\t9.5\n"}),
    refusal("start_after_end", PEAKS_G, "Peak file p.bed line 2: start is greater than end.",
            {"p.bed": "browser position c1\nc1\t9\t3\n"}),
    refusal("summit_outside", PEAKS_G, "Peak file p.bed line 1: summit 10 is outside its interval.",
            {"p.bed": "c1\t0\t10\tp\t0\t.\t1\t1\t1\t10\n"}),
    refusal("summit_not_a_number", PEAKS_G,
            "Peak file p.bed line 1: summit (column 10) is not a whole number or -1.",
            {"p.bed": "c1\t0\t10\tp\t0\t.\t1\t1\t1\t.\n"}),
    refusal("chromosome_missing", PEAKS_G, "Peak file p.bed line 2: chromosome chrX is not in genome file g.fa.",
            {"p.bed": "c1\t0\t5\nchrX\t0\t5\n"}),
    refusal("end_past_chromosome", PEAKS_G, "Peak file p.bed line 1: end 30 is past the end of c1 (16 bases).",
            {"p.bed": "c1\t0\t30\n"}),
    refusal("score_missing", PEAKS_G + ["--rank-by", "score"],
            "Peak file p.bed line 1: too few columns to rank by score (column 5).", {"p.bed": "c1\t0\t5\n"}),
    refusal("signal_not_a_number", PEAKS_G, "Peak file p.bed line 2: signalValue (column 7) is not a number.",
            {"p.bed": "c1\t0\t10\tp\t0\t.\t1\t1\t1\t-1\nc1\t0\t10\tp\t0\t.\t.\t1\t1\t-1\n"}),
    refusal("no_peak", PEAKS_G, "No sequences in input sequence file.", {"p.bed": "track x\n\n# none\n"}),
    refusal("peaks_and_i", PEAKS_G + ["-i", "g.fa"], "Give --peaks or -i, not both.", {"p.bed": "c1\t0\t5\n"}),
    refusal("i_then_peaks", ["-i", "g.fa"] + PEAKS_G, "Give --peaks or -i, not both.", {"p.bed": "c1\t0\t5\n"}),
    refusal("peaks_without_genome", ["--peaks", "p.bed"], "--peaks needs --genome, the genome FASTA of its peaks.",
            {"p.bed": "c1\t0\t5\n"}),
    refusal("genome_without_peaks", ["-i", "g.fa", "--genome", "g.fa"], "--genome is used with --peaks only.", fasta=False),
    refusal("size_without_peaks", ["-i", "g.fa", "--size", "50"], "--size is used with --peaks only.", fasta=False),
    refusal("write_fasta_without_peaks", ["-i", "g.fa", "--write-fasta", "w.fa"],
            "--write-fasta is used with --peaks only.", fasta=False),
    refusal("rank_by_unknown", PEAKS_G + ["--rank-by", "height"],
            "Wrong ranking: --rank-by takes signal, pvalue, qvalue, score or order.", {"p.bed": "c1\t0\t5\n"}),
    refusal("size_negative", PEAKS_G + ["--size", "-1"],
            "Wrong window size: --size takes a whole number from 0 to 10000000.", {"p.bed": "c1\t0\t5\n"}),
    refusal("size_too_large", PEAKS_G + ["--size", "10000001"],
            "Wrong window size: --size takes a whole number from 0 to 10000000.", {"p.bed": "c1\t0\t5\n"}),
    refusal("peak_file_missing", ["--peaks", "none.bed", "--genome", "g.fa"], "Can't open peak file.\nnone.bed: No such file or directory"),
    refusal("genome_missing", ["--peaks", "p.bed", "--genome", "none.fa"], "Can't open genome file.\nnone.fa: No such file or directory",
            {"p.bed": "c1\t0\t5\n"}),
    refusal("genome_not_indexable", PEAKS_G,
            "Genome file g.fa cannot be indexed: it is not FASTA whose lines have one length within each sequence.",
            {"p.bed": "c1\t0\t5\n", "g.fa": ">c1\nACG\nACGTACGT\nAC\n"}),
    refusal("genome_holds_digits", PEAKS_G,
            "Genome file g.fa holds a tab or a digit in c1:0-10: not a FASTA sequence.",
            {"p.bed": "c1\t0\t5\n", "g.fa": ">c1\nAC1TACGTAC\n"}),
    # The suggested command is quoted for the shell, whatever the name holds.
    refusal("genome_plain_gzip", ["--peaks", "p.bed", "--genome", "it's.fa.gz"],
            "Genome file it's.fa.gz is compressed with gzip, which cannot be read by region: recompress it "
            "with bgzip (zcat 'it'\\''s.fa.gz' | bgzip > 'it'\\''s.fa.bgz').",
            {"p.bed": "c1\t0\t5\n", "it's.fa.gz": gzip.compress(TINY_GENOME.encode(), mtime=0)}),
    refusal("genome_folder_read_only", ["--peaks", "p.bed", "--genome", "ro/g.fa"],
            "Genome file ro/g.fa has no index and its folder is not writable: index it where it can be "
            "written (samtools faidx ro/g.fa).", {"p.bed": "c1\t0\t5\n"}, setup=read_only_folder, skip=as_root),
    refusal("report_is_peak_file", PEAKS_G + ["-o", "p.bed"], "Output file p.bed is an input file.",
            {"p.bed": "c1\t0\t5\n"}),
    # Vardel --regions: bad lines as for --peaks, its own first words.
    refusal("regions_bad_line", REGIONS_G, "Region file p.bed line 1: start is greater than end.",
            {"p.bed": "c1\t9\t3\n"}, prog="Vardel"),
    refusal("regions_chromosome_missing", REGIONS_G, "Region file p.bed line 1: chromosome c9 is not in genome file g.fa.",
            {"p.bed": "c9\t0\t3\n"}, prog="Vardel"),
    refusal("regions_past_end", REGIONS_G, "Region file p.bed line 1: end 5 is past the end of c2 (4 bases).",
            {"p.bed": "c2\t0\t5\n"}, prog="Vardel"),
    # Found while the options are read: the message on standard error, as
    # for the other files Vardel opens, and a clash leaves every file as it was.
    dict(name="regions_file_missing", prog="Vardel", args=["-o", "out.txt", "-i", "g.fa", "--regions", "none.bed"],
         files={"g.fa": TINY_GENOME, "out.txt": "old\n"}, status=1, stdout="",
         stderr="Could not open region file!\nnone.bed: No such file or directory\n", unchanged=["out.txt"]),
    dict(name="regions_file_is_output", prog="Vardel", args=["-i", "g.fa", "--regions", "p.bed", "-o", "p.bed"],
         files={"g.fa": TINY_GENOME, "p.bed": "c1\t0\t5\n"}, status=1, stdout="",
         stderr="Output file p.bed is the input file!\n", unchanged=["p.bed"]),
    refusal("regions_from_stdin", ["-i", "-", "--regions", "p.bed"],
            "--regions needs -i to name a genome file, not standard input.", {"p.bed": "c1\t0\t5\n"}, prog="Vardel"),
]

# Vardel's regions: overlapping ones counted twice, an empty one adds
# nothing, soft-masked and N bases as in any FASTA line.
REGIONS = [("chr1", 1690, 1830), ("chr1", 1700, 1750), ("chr2", 990, 1100), ("chrM", 0, 180), ("chr3", 5, 5),
           ("chr3", 2400, 2500)]
REGIONS_BED = "# intergenic\n" + "".join("%s\t%d\t%d\n" % r for r in REGIONS)


def regions_expected():
    return expected([SEQS[c][a:b] for c, a, b in REGIONS if b > a])


CASES = REFUSALS + [
    dict(name="narrowpeak_on_bgzip_genome",
         args=["--peaks", "peaks.narrowPeak", "--genome", "genome.fa.gz", "-o", "r.txt", "--write-fasta", "w.fa",
               "--sites", "s.tsv", "--sites-bed", "s.bed"] + RUN,
         files={"peaks.narrowPeak": NARROW}, setup=bgzip_genome, status=0, stderr="",
         stdout=PROGRESS % (12, 0), check=main_run_check),
    # A plain genome without its index: built beside it, as samtools makes it.
    dict(name="bed_index_built", args=["--peaks", "peaks.bed.gz", "--genome", "genome.fa", "--write-fasta", "w.fa",
                                       "-g", "1"] + SMALL,
         files={"peaks.bed.gz": gzip.compress(BED.encode(), mtime=0), "genome.fa": GENOME}, status=0, stdout="",
         stderr="", check=lambda d, res: (order_check(None, 6, summits=False)(d, res), fai_made_as_samtools_makes_it(d, res))),
    dict(name="bgzip_genome_index_built", args=["--peaks", "p.bed", "--genome", "genome.fa.gz", "--write-fasta",
                                                "w.fa", "-g", "1"] + SMALL,
         files={"p.bed": BED}, setup=lambda d: bgzip_genome(d, index=False), status=0, stdout="", stderr="",
         outputs={"genome.fa.gz.fai": lambda: open_fai()}, check=order_check(None, 6, summits=False)),
    # Windows cut at both ends of a chromosome, counted with the progress.
    dict(name="windows_clipped", args=["--peaks", "e.np", "--genome", "genome.fa.gz", "--write-fasta", "w.fa",
                                       "--size", "60"] + SMALL,
         files={"e.np": EDGES_NP}, setup=bgzip_genome, status=0, stderr="", stdout=PROGRESS % (3, 3),
         check=order_check(None, 10, 60, source=EDGES)),
    dict(name="size_0_whole_intervals", args=["--peaks", "peaks.narrowPeak", "--genome", "genome.fa.gz",
                                              "--write-fasta", "w.fa", "--size", "0", "-g", "1"] + SMALL,
         files={"peaks.narrowPeak": NARROW}, setup=bgzip_genome, status=0, stderr="",
         check=order_check(None, 10, 0)),
] + [
    dict(name="rank_by_" + by, args=["--peaks", "peaks.narrowPeak", "--genome", "genome.fa.gz", "--write-fasta",
                                     "w.fa", "--rank-by", by, "-g", "1"] + SMALL,
         files={"peaks.narrowPeak": NARROW}, setup=bgzip_genome, status=0, stderr="", check=order_check(by, 10))
    for by in ("signal", "pvalue", "qvalue", "score", "order")
] + [
    # BED3: file order; windows on the interval's middle.
    dict(name="bed3_file_order", args=["--peaks", "p.bed", "--genome", "genome.fa.gz", "--write-fasta", "w.fa",
                                       "-g", "1"] + SMALL,
         files={"p.bed": "".join("%s\t%d\t%d\n" % p[:3] for p in gd.PEAKS)}, setup=bgzip_genome, status=0,
         stderr="", check=order_check(None, 3, summits=False)),
    dict(name="holdout_sites_on_genome", args=["--peaks", "h.bed", "--genome", "genome.fa.gz", "--holdout",
                                               "--sites", "s.tsv", "--summary", "t.tsv", "-o", "out.txt", "-g", "1"] + RUN,
         files={"h.bed": HOLDOUT_BED}, setup=bgzip_genome, status=0, stdout="", stderr="",
         check=lambda d, res: sites_hold_their_letters(lines(d, "s.tsv"))),
    dict(name="distinct_sites_bed", args=["--peaks", "peaks.narrowPeak", "--genome", "genome.fa.gz", "--distinct",
                                          "--sites-bed", "s.bed", "-o", "out.txt", "-g", "1"] + RUN,
         files={"peaks.narrowPeak": NARROW}, setup=bgzip_genome, status=0, stdout="", stderr="",
         check=distinct_bed),
    dict(name="scan_peaks_on_genome", args=["--peaks", "peaks.narrowPeak", "--genome", "genome.fa.gz", "--scan",
                                            "known.meme", "--scan-bed", "s.bed", "-o", "sites.tsv", "-g", "1"],
         files={"peaks.narrowPeak": NARROW, "known.meme": lambda: read_text(os.path.join(HERE, "..", "..", "examples",
                                                                                        "motifs"), "known.meme")},
         setup=bgzip_genome, status=0, stdout="", stderr="", check=scan_on_genome),
    dict(name="scan_names_put_bed_on_genome", args=["--peaks", "peaks.narrowPeak", "--genome", "genome.fa.gz", "--scan",
                                                    "known.meme", "--scan-bed", "p.bed", "--write-fasta", "w.fa",
                                                    "--scan-p", "1e-3", "-o", "p.tsv", "-g", "1"],
         files={"peaks.narrowPeak": NARROW, "known.meme": lambda: read_text(os.path.join(HERE, "..", "..", "examples",
                                                                                        "motifs"), "known.meme")},
         setup=bgzip_genome, status=0, stdout="", stderr="", check=scan_names_on_genome),
    dict(name="vardel_regions", prog="Vardel", args=["-i", "genome.fa.gz", "--regions", "r.bed", "-o", "m.bg"],
         files={"r.bed": REGIONS_BED}, setup=bgzip_genome, status=0, stderr="",
         stdout=lambda: regions_expected()[0], outputs={"m.bg": lambda: regions_expected()[1]}),
]


def open_fai():
    """The .fai samtools makes of the bgzip genome."""
    import tempfile
    with tempfile.TemporaryDirectory() as d:
        bgzip_genome(d)
        with open(os.path.join(d, "genome.fa.gz.fai")) as f:
            return f.read()


def example(name):
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples", name)) as f:
        return f.read()


def example_recovers_planted(d, res):
    with open(os.path.join(d, "out.txt")) as f:
        m = re.search(r"\nMotif 1: Wid 10; Score [0-9.]+; Sites \d+; Con (\w+); RCon (\w+)\n", f.read())
    assert m and gd.MOTIF in m.groups(), m and m.groups()
    # The bundled index is the one samtools makes of the bundled genome.
    os.mkdir(os.path.join(d, "ref"))
    with open(os.path.join(d, "ref", "genome.fa"), "w") as f:
        f.write(example("genome.fa"))
    subprocess.run(["samtools", "faidx", "genome.fa"], cwd=os.path.join(d, "ref"), check=True)
    with open(os.path.join(d, "ref", "genome.fa.fai")) as f:
        assert f.read() == example("genome.fa.fai"), "examples/genome.fa.fai is stale"


# The bundled example of `make run`, indexed as bundled.
CASES.append(dict(name="example_peaks_recover_planted_motif",
                  args=["--peaks", "peaks.narrowPeak", "--genome", "genome.fa", "-t", "10", "-o", "out.txt", "-g", "1"],
                  files=lambda: {n: example(n) for n in ("peaks.narrowPeak", "genome.fa", "genome.fa.fai")},
                  status=0, stdout="", stderr="", check=example_recovers_planted))

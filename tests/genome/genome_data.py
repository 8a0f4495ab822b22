#!/usr/bin/env python3
"""A small generated genome with peak files around planted motif sites, the
same bytes on every run (the examples' 64-bit linear congruential generator,
no library random module):

  genome.fa        four chromosomes, each wrapped at its own line length, with
                   soft-masked (lower-case) runs and runs of N
  peaks.narrowPeak narrowPeak of PEAKS, in file order (not ranked)
  peaks.bed        the same intervals as BED6 (score column 5)

Peaks 0 to 9 carry MOTIF (or its reverse complement) centred on their summit,
three of them inside a soft-masked run; the others carry none. The planted
sites' 0-based genome starts and strands are in PLANTED.

  python3 genome_data.py DIR
"""
import os
import sys

# The examples' motif, random source and reverse complement.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples"))
from make_examples import MOTIF, Lcg, revcomp  # noqa: E402

# (name, length, line length): faidx needs one line length per sequence.
CHROMS = [("chr1", 4000, 60), ("chr2", 3100, 70), ("chr3", 2500, 50), ("chrM", 180, 60)]


# Peaks: chromosome, start, end, summit offset (-1: none), signal, p, q,
# score, strand of the planted site ("+", "-" or None), soft-masked.
# Signals are not in file order; two tie (file order decides between them).
PEAKS = [
    ("chr2", 300, 520, 110, 40.5, 12.0, 9.0, 500, "+", False),
    ("chr1", 1000, 1300, 150, 80.0, 30.0, 25.0, 900, "-", False),
    ("chr3", 200, 400, -1, 15.0, 40.0, 3.0, 300, None, False),
    ("chr1", 2200, 2400, 60, 72.25, 20.0, 18.0, 880, "+", True),
    ("chr2", 1500, 1700, 90, 55.0, 15.0, 12.0, 700, "-", True),
    ("chr3", 900, 1150, 125, 66.0, 28.0, 21.0, 800, "+", False),
    ("chr1", 3100, 3300, 100, 55.0, 14.0, 11.0, 690, "+", False),
    ("chr2", 2400, 2640, 70, 61.5, 18.0, 14.0, 760, "-", False),
    ("chr3", 1800, 2000, 100, 48.0, 11.0, 8.0, 600, "+", True),
    ("chr1", 400, 600, -1, 44.0, 10.0, 7.5, 560, "-", False),
    ("chr2", 2900, 3050, 75, 12.0, 50.0, 2.0, 250, None, False),
    ("chr1", 3600, 3800, 50, 9.5, 5.0, 1.0, 200, None, False),
]


def summit_of(p):
    chrom, start, end, summit = p[:4]
    return start + summit if summit >= 0 else start + (end - start) // 2


def make():
    """({chrom: bases with case}, [(chrom, site start, strand)])."""
    g = Lcg(20240611)
    seqs = {}
    for name, n, _ in CHROMS:
        s = [("ACGT" if g.below(10) else "ACGTN")[g.below(4)] for _ in range(n)]
        s = ["ACGT"[g.below(4)] if c == "N" else c for c in s]
        seqs[name] = s
    planted = []
    for p in PEAKS:
        chrom, strand, masked = p[0], p[8], p[9]
        if not strand:
            continue
        at = summit_of(p) - len(MOTIF) // 2
        site = MOTIF if strand == "+" else revcomp(MOTIF)
        seqs[chrom][at:at + len(MOTIF)] = list(site)
        if masked:  # a soft-masked run around the site
            for i in range(at - 20, at + len(MOTIF) + 15):
                seqs[chrom][i] = seqs[chrom][i].lower()
        planted.append((chrom, at, strand))
    # Soft-masked runs and N runs away from the peaks.
    for chrom, a, b in [("chr1", 1700, 1800), ("chr2", 40, 90), ("chr3", 2300, 2420)]:
        for i in range(a, b):
            seqs[chrom][i] = seqs[chrom][i].lower()
    for chrom, a, b in [("chr1", 0, 30), ("chr2", 1000, 1040), ("chr3", 2480, 2500), ("chrM", 60, 70)]:
        for i in range(a, b):
            seqs[chrom][i] = "N"
    return {k: "".join(v) for k, v in seqs.items()}, planted


def fasta_text(seqs):
    out = []
    for name, _, width in CHROMS:
        s = seqs[name]
        out.append(">%s description text\n" % name)
        out += [s[i:i + width] + "\n" for i in range(0, len(s), width)]
    return "".join(out)


def narrowpeak_text():
    return "".join("%s\t%d\t%d\tpeak%d\t%d\t.\t%g\t%g\t%g\t%d\n" % (
        p[0], p[1], p[2], i, p[7], p[4], p[5], p[6], p[3]) for i, p in enumerate(PEAKS))


def bed_text():
    return "".join("%s\t%d\t%d\tpeak%d\t%d\t+\n" % (p[0], p[1], p[2], i, p[7]) for i, p in enumerate(PEAKS))


def main():
    d = sys.argv[1] if len(sys.argv) > 1 else "."
    seqs, _ = make()
    for name, text in [("genome.fa", fasta_text(seqs)), ("peaks.narrowPeak", narrowpeak_text()),
                       ("peaks.bed", bed_text())]:
        with open(os.path.join(d, name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()

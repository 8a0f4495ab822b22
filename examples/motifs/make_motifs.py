#!/usr/bin/env python3
"""Writes the bundled motif files: the same six invented motifs (counts of 20
sites a position) in every format Tolvex reads, the same bytes on every run.

  known.meme        MEME minimal motif format, version 5 (probabilities)
  known.jaspar      JASPAR (">ID name", four "A [ ... ]" rows of counts)
  known.pfm         raw .pfm, four rows of counts (JASPAR's layout)
  known_rows.pfm    raw .pfm, one row of counts a position (GimmeMotifs' layout)
  known.transfac    TRANSFAC (P0 matrices of counts, "//" between records)
  known.motif       HOMER .motif (probabilities)

Motif TV0001.1 (TOL1) is the motif planted in examples/peaks.fa. Counts
become probabilities as Tolvex turns them: (n + 0.25) / (N + 1); the
probability formats hold those, to six decimals.

  python3 examples/motifs/make_motifs.py [DIR]   (default: beside this script)
"""
import os
import sys

MOTIFS = [
    ("TV0001.1", "TOL1", "TACGGATTCA"),
    ("TV0002.1", "TOL2", "CCATTGTC"),
    ("TV0003.1", "TOL3", "TGACGTCA"),
    ("TV0004.1", "TOL4", "CACGTG"),
    ("TV0005.1", "TOL5", "GATAAGCT"),
    ("TV0006.1", "TOL6", "TTGCGCAAGG"),
]
BASES = "ACGT"


def counts(consensus, k):
    """Counts of 20 sites: the consensus base 13 to 17, the rest spread."""
    rows = []
    for i, c in enumerate(consensus):
        top = 13 + (i * 7 + k * 3) % 5
        rest = 20 - top
        others = [b for b in BASES if b != c]
        split = [rest // 2 + rest % 2, rest // 3, rest - rest // 2 - rest % 2 - rest // 3]
        turn = (i + k) % 3
        split = split[turn:] + split[:turn]
        row = {c: top}
        for b, n in zip(others, split):
            row[b] = n
        rows.append([row[b] for b in BASES])
    return rows


def probs(rows):
    return [[(n + 0.25) / (sum(r) + 1) for n in r] for r in rows]


def write(d, name, text):
    with open(os.path.join(d, name), "w", newline="\n") as f:
        f.write(text)


def main():
    d = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    mats = [(i, n, counts(c, k)) for k, (i, n, c) in enumerate(MOTIFS)]
    meme = ["MEME version 5\n\nALPHABET= ACGT\n\nstrands: + -\n\n",
            "Background letter frequencies\nA 0.25 C 0.25 G 0.25 T 0.25\n\n"]
    for i, n, rows in mats:
        meme.append("MOTIF %s %s\n" % (i, n))
        meme.append("letter-probability matrix: alength= 4 w= %d nsites= 20 E= 0\n" % len(rows))
        meme += [" %.6f  %.6f  %.6f  %.6f\n" % tuple(p) for p in probs(rows)]
        meme.append("URL http://example.org/motifs/%s\n\n" % i)
    write(d, "known.meme", "".join(meme))
    jaspar, pfm, rowpfm, transfac, homer = [], [], [], ["VV  invented motifs\nXX\n//\n"], []
    for i, n, rows in mats:
        jaspar.append(">%s %s\n" % (i, n))
        pfm.append(">%s %s\n" % (i, n))
        rowpfm.append(">%s %s\n" % (i, n))
        for b in range(4):
            jaspar.append("%s  [%s ]\n" % (BASES[b], "".join("%4d" % r[b] for r in rows)))
            pfm.append(" ".join("%d" % r[b] for r in rows) + "\n")
        rowpfm += ["\t".join("%d" % x for x in r) + "\n" for r in rows]
        transfac.append("AC  %s\nXX\nID  %s\nXX\nP0      A      C      G      T\n" % (i, n))
        for k, r in enumerate(rows):
            cons = BASES[max(range(4), key=lambda b: r[b])]
            transfac.append("%02d %6d %6d %6d %6d      %s\n" % ((k + 1,) + tuple(r) + (cons,)))
        transfac.append("XX\n//\n")
        cons = "".join(BASES[max(range(4), key=lambda b: r[b])] for r in rows)
        homer.append(">%s\t%s\t%.6f\n" % (cons, i, 6.0))
        homer += ["\t".join("%.6f" % x for x in p) + "\n" for p in probs(rows)]
    write(d, "known.jaspar", "".join(jaspar))
    write(d, "known.pfm", "".join(pfm))
    write(d, "known_rows.pfm", "".join(rowpfm))
    write(d, "known.transfac", "".join(transfac))
    write(d, "known.motif", "".join(homer))


if __name__ == "__main__":
    main()

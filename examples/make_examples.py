#!/usr/bin/env python3
"""Writes the bundled example inputs, the same bytes on every run:

  background.fa  restricted FASTA (one header line, one sequence line per
                 record) of AT-rich background DNA, for Vardel
  peaks.fa       60 sequences of 300 bases from the same background; a copy of
                 the motif TACGGATTCA (one in ten with one base changed, on
                 either strand) is planted in each of the first 30
  genome.fa      two chromosomes of the same background, 60 bases a line,
                 with soft-masked (lower-case) runs; genome.fa.fai is its
                 index as `samtools faidx examples/genome.fa` writes it
  peaks.narrowPeak  120 peaks on it, in genome order; the motif is planted at
                 the summit of the 40 with the highest signalValue

  python3 examples/make_examples.py [DIR]      (default: beside this script)

The bases come from a fixed 64-bit linear congruential generator and a
first-order Markov chain, so the files do not depend on any library's random
module.
"""
import os
import sys

MOTIF = "TACGGATTCA"
# How strong the planted signal is: enough copies, seldom changed, that
# both examples' first distinct motif is the planted one, well below
# E 1e-3, at `make run`'s settings.
SEQUENCES = 60       # in peaks.fa
PLANTED = 30         # of them, the first, carry a copy
PEAKS = 120          # in peaks.narrowPeak
PLANTED_PEAKS = 40   # of them, those of the highest signalValue, carry a copy
CHANGED_ONE_IN = 10  # one copy in this many has one base changed

# P(next base | previous base), rows and columns in the order A, C, G, T:
# about 62% A+T, with a little of the dinucleotide bias of real DNA.
CHAIN = [
    [0.36, 0.16, 0.17, 0.31],
    [0.34, 0.20, 0.08, 0.38],
    [0.32, 0.19, 0.19, 0.30],
    [0.24, 0.17, 0.20, 0.39],
]


class Lcg:
    def __init__(self, seed):
        self.x = seed

    def below(self, n):
        self.x = (self.x * 6364136223846793005 + 1442695040888963407) % 2 ** 64
        return (self.x >> 33) % n

    def unit(self):
        return self.below(1 << 30) / float(1 << 30)


def background(g, n):
    prev = g.below(4)
    out = []
    for _ in range(n):
        u, b = g.unit(), 0
        while b < 3 and u >= CHAIN[prev][b]:
            u -= CHAIN[prev][b]
            b += 1
        out.append("ACGT"[b])
        prev = b
    return "".join(out)


def revcomp(s):
    return s[::-1].translate(str.maketrans("ACGTacgt", "TGCAtgca"))


def planted_copy(g):
    """A copy of MOTIF, one time in CHANGED_ONE_IN with one base changed, on
    either strand."""
    m = list(MOTIF)
    if g.below(CHANGED_ONE_IN) == 0:
        m[g.below(len(m))] = "ACGT"[g.below(4)]
    m = "".join(m)
    return revcomp(m) if g.below(2) else m


def main():
    here = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    g = Lcg(2024)
    with open(os.path.join(here, "background.fa"), "w") as f:
        for i in range(25):
            f.write(">intergenic_%02d\n%s\n" % (i + 1, background(g, 2000)))
    with open(os.path.join(here, "peaks.fa"), "w") as f:
        for i in range(SEQUENCES):
            s = background(g, 300)
            name = "peak_%02d" % (i + 1)
            if i < PLANTED:
                m = planted_copy(g)
                p = g.below(len(s) - len(m) + 1)
                s = s[:p] + m + s[p + len(m):]
                name += " planted at %d" % (p + 1)
            f.write(">%s\n" % name)
            for j in range(0, len(s), 60):
                f.write(s[j:j + 60] + "\n")
    write_genome(g, here)


def write_genome(g, here):
    chroms = [("chrA", 60000), ("chrB", 60000)]  # room for PEAKS // 2 peaks each
    seqs = {name: list(background(g, n)) for name, n in chroms}
    for name, n in chroms:  # soft-masked runs, as repeat maskers leave them
        for _ in range(n // 2000):
            a = g.below(n - 400)
            for i in range(a, a + 100 + g.below(300)):
                seqs[name][i] = seqs[name][i].lower()
    peaks = []
    for k in range(PEAKS):
        name, n = chroms[k % 2]
        start = 1000 * (k // 2) + 200 + g.below(300)
        width = 200 + g.below(200)
        summit = 50 + g.below(width - 100)
        signal = 100 - k * 3 if k % 3 == 0 and k < 30 else 5 + g.below(40)
        peaks.append([name, start, start + width, summit, float(signal)])
    for p in sorted(peaks, key=lambda p: -p[4])[:PLANTED_PEAKS]:
        m = planted_copy(g)
        at = p[1] + p[3] - len(m) // 2
        masked = seqs[p[0]][at].islower()
        seqs[p[0]][at:at + len(m)] = list(m.lower() if masked else m)
    with open(os.path.join(here, "genome.fa"), "w") as f:
        for name, n in chroms:
            s = "".join(seqs[name])
            f.write(">%s\n" % name + "".join(s[j:j + 60] + "\n" for j in range(0, n, 60)))
    with open(os.path.join(here, "peaks.narrowPeak"), "w") as f:
        for i, p in enumerate(sorted(peaks, key=lambda p: (p[0], p[1]))):
            f.write("%s\t%d\t%d\tpeak_%02d\t0\t.\t%.1f\t-1\t-1\t%d\n" % (p[0], p[1], p[2], i + 1, p[4], p[3]))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the bundled example inputs, the same bytes on every run:

  background.fa  restricted FASTA (one header line, one sequence line per
                 record) of AT-rich background DNA, for Vardel
  peaks.fa       40 sequences of 300 bases from the same background; a copy of
                 the motif TACGGATTCA (now and then with one base changed, on
                 either strand) is planted in each of the first 10

  python3 examples/make_examples.py [DIR]      (default: beside this script)

The bases come from a fixed 64-bit linear congruential generator and a
first-order Markov chain, so the files do not depend on any library's random
module.
"""
import os
import sys

MOTIF = "TACGGATTCA"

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
    return s[::-1].translate(str.maketrans("ACGT", "TGCA"))


def main():
    here = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    g = Lcg(2024)
    with open(os.path.join(here, "background.fa"), "w") as f:
        for i in range(25):
            f.write(">intergenic_%02d\n%s\n" % (i + 1, background(g, 2000)))
    with open(os.path.join(here, "peaks.fa"), "w") as f:
        for i in range(40):
            s = background(g, 300)
            name = "peak_%02d" % (i + 1)
            if i < 10:
                m = list(MOTIF)
                if g.below(3) == 0:
                    m[g.below(len(m))] = "ACGT"[g.below(4)]
                m = "".join(m)
                if g.below(2):
                    m = revcomp(m)
                p = g.below(len(s) - len(m) + 1)
                s = s[:p] + m + s[p + len(m):]
                name += " planted at %d" % (p + 1)
            f.write(">%s\n" % name)
            for j in range(0, len(s), 60):
                f.write(s[j:j + 60] + "\n")


if __name__ == "__main__":
    main()

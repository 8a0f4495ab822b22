#!/usr/bin/env python3
"""Writes the bundled examples, always the same bytes:
  background.fa  restricted FASTA (one line per sequence) for Vardel
  peaks.fa       30 ranked sequences for Tolvex, the motif TGACGTCA planted
                 (with an occasional mismatch) in the first 10
"""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(20261218)


def bases(n, gc=0.4):
    out = []
    for _ in range(n):
        r = rng.random()
        out.append("A" if r < (1 - gc) / 2 else "T" if r < 1 - gc else "C" if r < 1 - gc / 2 else "G")
    return "".join(out)


def planted(motif):
    m = list(motif)
    if rng.random() < 0.3:
        i = int(rng.random() * len(m))
        m[i] = "ACGT"[int(rng.random() * 4)]
    m = "".join(m)
    if rng.random() < 0.5:  # either strand
        m = m[::-1].translate(str.maketrans("ACGT", "TGCA"))
    return m


with open(os.path.join(HERE, "background.fa"), "w") as f:
    for i in range(40):
        s = bases(300 + int(rng.random() * 700))
        if i % 7 == 3:
            at = int(rng.random() * (len(s) - 20))
            s = s[:at] + "N" * 15 + s[at + 15:]
        f.write(">intergenic_%d\n%s\n" % (i + 1, s))

with open(os.path.join(HERE, "peaks.fa"), "w") as f:
    for i in range(30):
        s = bases(200)
        if i < 10:
            for _ in range(2):
                m = planted("TGACGTCA")
                at = int(rng.random() * (len(s) - len(m)))
                s = s[:at] + m + s[at + len(m):]
        f.write(">peak_%d\n" % (i + 1))
        for j in range(0, len(s), 60):  # ordinary FASTA: 60 bases a line
            f.write(s[j:j + 60] + "\n")

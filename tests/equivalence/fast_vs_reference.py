#!/usr/bin/env python3
"""Runs Tolvex (packed, multi-threaded stages) and Tolvex-ref (the
straightforward stages) on many small random inputs and requires identical
reports; then the fast build with 1 and with 8 threads on the same inputs.
Tolvex-portable (the fast stages on their portable kernels, the ones a
processor without AVX2 runs) is held to the reference the same way.

  fast_vs_reference.py --ref PATH [--fast PATH] [--portable PATH]
                       [--cases N] [--large N] [--seed S] [--jobs N]

--large adds inputs of more than 32 scanned sequences of up to a few hundred
bases, with about 20 top sequences, so that the scan's blocks of 32
sequences and runs of 32 windows and the seed stage's tasks of 256 seeds are
crossed; they come from a generator of their own, after the small ones,
which stay as they are.

Inputs hold only A, C, G and T (other letters are replaced at random, from
the clock), so a run is fully determined by its input and options. The
"Total time" line is the one part of a report that may differ.
"""
import argparse
import concurrent.futures
import math
import os
import random
import subprocess
import sys
import tempfile


def fasta(rng, nseq, lo, hi, motif):
    out = []
    for i in range(nseq):
        n = rng.randint(lo, hi)
        s = [rng.choice("ACGT") for _ in range(n)]
        # A planted word with a change or two, so some motifs have many sites.
        if motif and n >= len(motif) and rng.random() < 0.7:
            at = rng.randint(0, n - len(motif))
            site = list(motif)
            for _ in range(rng.randint(0, 2)):
                site[rng.randrange(len(site))] = rng.choice("ACGT")
            s[at:at + len(site)] = site
        out.append(">s%d\n%s\n" % (i, "".join(s)))
    return "".join(out)


def model(rng):
    """A background model file: 85 rows of four log-probabilities."""
    rows = []
    for _ in range(85):
        p = [rng.uniform(0.1, 1.0) for _ in range(4)]
        t = sum(p)
        rows.append(" ".join("%f" % math.log(x / t) for x in p))
    return "\n".join(rows) + "\n"


def case(rng, k):
    w = [4, 5, 6, 8, 10, 12, 16, 20, 25][k % 9]
    motif = "".join(rng.choice("ACGT") for _ in range(w)) if rng.random() < 0.8 else ""
    # Low-complexity inputs now and then: many equal words and ties.
    if rng.random() < 0.15:
        motif = "A" * w
    nseq = rng.randint(1, 14)
    files = {"in.fa": fasta(rng, nseq, 0 if k % 7 == 0 else w - 1, 160, motif)}
    args = ["-i", "in.fa", "-w", str(w), "-o", "out.txt", "-g", "1"]
    if rng.random() < 0.5:
        args += ["-t", str(rng.randint(1, 12))]
    if rng.random() < 0.4:
        args += ["-c", str(rng.randint(1, 14))]
    if rng.random() < 0.4:
        args += ["-e", "%g" % rng.choice([100, 250.5, 1000, 6000])]
    if rng.random() < 0.3:
        files["bg.fa"] = fasta(rng, rng.randint(1, 4), 1, 300, "")
        args += ["-b", "bg.fa"]
    if rng.random() < 0.25:
        files["model.bg"] = model(rng)
        args += ["-f", "model.bg"]
    if rng.random() < 0.5:
        args += ["-s", str(rng.randint(1, 40))]
    if rng.random() < 0.5:
        args += ["-r", str(rng.randint(1, 30))]
    return files, args


def large_case(rng, k):
    w = [4, 6, 8, 10, 12][k % 5]
    motif = "".join(rng.choice("ACGT") for _ in range(w))
    top = rng.choice([20, 20, rng.randint(15, 25)])
    nseq = top + rng.randint(33, 50)
    files = {"in.fa": fasta(rng, nseq, w - 1, 260, motif)}
    args = ["-i", "in.fa", "-w", str(w), "-o", "out.txt", "-g", "1", "-t", str(top)]
    if rng.random() < 0.4:
        args += ["-e", "%g" % rng.choice([100, 250.5, 1000, 6000])]
    if rng.random() < 0.3:
        files["bg.fa"] = fasta(rng, rng.randint(1, 4), 1, 300, "")
        args += ["-b", "bg.fa"]
    elif rng.random() < 0.3:
        files["model.bg"] = model(rng)
        args += ["-f", "model.bg"]
    if rng.random() < 0.5:
        args += ["-s", str(rng.randint(1, 40))]
    return files, args


def run(exe, files, args, extra):
    with tempfile.TemporaryDirectory() as d:
        for name, text in files.items():
            with open(os.path.join(d, name), "w") as f:
                f.write(text)
        res = subprocess.run([exe] + args + extra, cwd=d, capture_output=True, timeout=120)
        report = b""
        if os.path.exists(os.path.join(d, "out.txt")):
            with open(os.path.join(d, "out.txt"), "rb") as f:
                report = b"".join(l for l in f.read().splitlines(True)
                                  if not l.startswith(b"Total time"))
        return res.returncode, res.stdout, res.stderr, report


def compare(a, k, files, args):
    """Runs one case: whether the reference wrote a motif, and what differs."""
    ref = run(a.ref, files, args, [])
    checks = []
    if a.fast:
        one = run(a.fast, files, args, ["--threads", "1"])
        eight = run(a.fast, files, args, ["--threads", "8"])
        checks += [("fast, 1 thread, against the reference", one, ref),
                   ("fast, 8 threads, against 1 thread", eight, one)]
    if a.portable:
        portable = run(a.portable, files, args, ["--threads", "3"])
        checks.append(("portable kernels, 3 threads, against the reference", portable, ref))
    failures = []
    for label, got, want in checks:
        if got != want:
            text = "case %d (%s) differs: %s\n  exit %d/%d" % (k, label, " ".join(args),
                                                             got[0], want[0])
            if got[3] != want[3]:
                text += "\n--- got\n%s\n--- expected\n%s" % (got[3].decode()[:3000],
                                                             want[3].decode()[:3000])
            failures.append(text)
    return ref[3].count(b"\nMotif ") > 0, failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--ref", required=True)
    ap.add_argument("--fast")
    ap.add_argument("--portable")
    ap.add_argument("--cases", type=int, default=80)
    ap.add_argument("--large", type=int, default=0)
    ap.add_argument("--seed", type=int, default=20240605)
    ap.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    a = ap.parse_args()
    if not a.fast and not a.portable:
        ap.error("nothing to compare: give --fast, --portable or both")
    rng = random.Random(a.seed)
    cases = [case(rng, k) for k in range(a.cases)]
    big = random.Random(a.seed + 1)
    cases += [large_case(big, k) for k in range(a.large)]
    # The cases are independent runs: a few at a time, reported in order.
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, a.jobs)) as pool:
        results = list(pool.map(lambda kc: compare(a, kc[0], *kc[1]), enumerate(cases)))
    bad = 0
    reports = 0
    for wrote, failures in results:
        reports += wrote
        bad += len(failures)
        for text in failures:
            print(text)
    # The inputs must give the comparison something to compare.
    if reports < len(cases) // 2:
        print("only %d of %d cases produced a report" % (reports, len(cases)))
        return 1
    print("%d cases, %d mismatches" % (len(cases), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())

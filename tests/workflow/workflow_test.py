#!/usr/bin/env python3
"""The workflow end to end on the bundled example, as two samples (the peaks
in 300-base windows and in 60-base ones): every output in its sample's
folder, the cross-sample table naming the planted motif in both and each
sample holding the other's motif; a second run has nothing to do; and a
dry run plans a sheet of 100 samples.

  python3 workflow_test.py BUILD_DIR
"""
import csv
import os
import subprocess
import sys
import tempfile

TOP = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SNAKEFILE = os.path.join(TOP, "workflow", "Snakefile")
EXAMPLES = os.path.join(TOP, "examples")


def sheet(path, rows):
    with open(path, "w") as f:
        f.write("sample\tpeaks\tgenome\tcontrol\toptions\n")
        for r in rows:
            f.write("\t".join(r) + "\n")


def snakemake(work, build, *args):
    cmd = ["snakemake", "-s", SNAKEFILE, "--directory", work, "--config",
           "samples=" + os.path.join(work, "samples.tsv"), "outdir=results", "bin=" + build,
           "motif_db=" + os.path.join(EXAMPLES, "motifs", "known.meme")] + list(args)
    return subprocess.run(cmd, capture_output=True, text=True, timeout=600)


def must(r, what):
    if r.returncode != 0:
        sys.exit("%s failed (%d):\n%s%s" % (what, r.returncode, r.stdout[-3000:], r.stderr[-3000:]))


def two_samples(build):
    with tempfile.TemporaryDirectory() as work:
        peaks, genome = os.path.join(EXAMPLES, "peaks.narrowPeak"), os.path.join(EXAMPLES, "genome.fa")
        sheet(os.path.join(work, "samples.tsv"),
              [["wide", peaks, genome, "", "--size 300"], ["narrow", peaks, genome, "", "--size 60"]])
        must(snakemake(work, build, "--cores", "2"), "snakemake --cores 2")
        res = os.path.join(work, "results")
        for s in ("wide", "narrow"):
            for name in ("report.txt", "summary.tsv", "motifs.meme", "report.html", "sites.bed"):
                path = os.path.join(res, s, name)
                assert os.path.getsize(path) > 0, path
            assert os.path.isfile(os.path.join(res, "logs", "analysis", s + ".log")), s
        assert os.path.getsize(os.path.join(res, "genomes", "genome", "background.bg")) > 0
        with open(os.path.join(res, "motifs_across_samples.tsv")) as f:
            rows = list(csv.DictReader(f, delimiter="\t"))
        first = {}
        for r in rows:
            first.setdefault(r["sample"], r)
        assert set(first) == {"wide", "narrow"}, rows
        for s, other in (("wide", "narrow"), ("narrow", "wide")):
            r = first[s]
            assert (r["known_match"], r["known_name"]) == ("TV0001.1", "TOL1"), r
            assert float(r["E"]) < 1e-3, r
            assert 0 < float(r["share"]) <= 1, r
            assert r["similar_in"].startswith(other + ":"), r
        again = snakemake(work, build, "--cores", "2", "-n")
        must(again, "snakemake -n after a run")
        assert "Nothing to be done" in again.stdout + again.stderr, again.stdout + again.stderr


def hundred_planned(build):
    with tempfile.TemporaryDirectory() as work:
        peaks, genome = os.path.join(EXAMPLES, "peaks.narrowPeak"), os.path.join(EXAMPLES, "genome.fa")
        sheet(os.path.join(work, "samples.tsv"), [["s%03d" % k, peaks, genome, "", ""] for k in range(100)])
        r = snakemake(work, build, "-n", "--cores", "2")
        must(r, "snakemake -n of 100 samples")
        counts = {}
        for line in (r.stdout + r.stderr).splitlines():
            f = line.split()
            if len(f) == 4 and f[1].isdigit():  # the job stats: rule, count, threads
                counts[f[0]] = int(f[1])
        want = {"analysis": 100, "background": 1, "index_plain": 1, "link_genome": 1, "outside_peaks": 1,
                "compare": 1, "across_samples": 1}
        for rule, n in want.items():
            assert counts.get(rule) == n, (rule, counts)


def main():
    build = os.path.abspath(sys.argv[1])
    two_samples(build)
    hundred_planned(build)
    print("workflow: two samples run, 100 planned")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""scripts/distinct.awk, the distinct-motif summary that `make run` ends
with: from a --summary table it prints the row of each group's
representative, in the table's order, and names a motif only by a known
match with an E-value below 0.05, whatever order the columns come in.

  python3 distinct_test.py CASE --tolvex PATH
"""
import argparse
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.join(HERE, "..", "..")
AWK = os.path.join(TOP, "scripts", "distinct.awk")
EXAMPLES = os.path.join(TOP, "examples")


def summarise(path):
    r = subprocess.run(["awk", "-f", AWK, path], capture_output=True, text=True, timeout=60)
    assert r.returncode == 0 and r.stderr == "", r.stderr
    return r.stdout.splitlines()


def table_rows(path):
    with open(path) as f:
        lines = [l.rstrip("\n").split("\t") for l in f if not l.startswith("#")]
    return [dict(zip(lines[0], r)) for r in lines[1:]]


def expected(rows):
    """Each representative's row as the summary must show it."""
    out = []
    for r in rows:
        if r["representative"] != "yes":
            continue
        words = [r["group"], r["consensus"], r["E"], r["sites"], r["hits"], r["controls_hit"]]
        match, e = r.get("known_match", "NA"), r.get("known_E", "NA")
        if match != "NA" and float(e) < 0.05:
            name = r.get("known_name", "NA")
            label = match if name in ("NA", "") or name in match else "%s (%s)" % (name, match)
            words += [label + ",", "E", e]
        out.append(words)
    return out


def compare(path, known):
    lines = summarise(path)
    head = lines[0].split()
    assert head[:6] == ["motif", "consensus", "E", "sites", "hits", "controls"], lines[0]
    assert ("known" in head) == known, lines[0]
    want = expected(table_rows(path))
    got = [l.split() for l in lines[1:]]
    # A label holds blanks: compare the words of each line.
    want = [" ".join(w).split() for w in want]
    assert got == want, "\n%r\n%r" % (got, want)
    return lines


def tolvex_summary(tolvex, d, extra):
    args = [tolvex, "-i", os.path.join(EXAMPLES, "peaks.fa"), "-g", "1", "--seed", "1", "-o", "r.txt",
            "--summary", "s.tsv"] + extra
    r = subprocess.run(args, cwd=d, capture_output=True, timeout=120)
    assert r.returncode == 0, r.stderr
    return os.path.join(d, "s.tsv")


def bundled_example_named(tolvex, d):
    """The planted motif comes first, named after TV0001.1; no motif is
    named by a match of E 0.05 or more."""
    # At the planted motif's width: the wider candidates of 60 sequences
    # carry flanks that weaken the match.
    path = tolvex_summary(tolvex, d, ["--known", os.path.join(EXAMPLES, "motifs", "known.jaspar"), "-w", "10"])
    lines = compare(path, True)
    assert "TV0001.1" in lines[1], lines[1]
    weak = [r for r in table_rows(path) if r["representative"] == "yes" and float(r["known_E"]) >= 0.05]
    assert weak, "every distinct motif has a good match: the case shows nothing"
    for r in weak:
        line = next(l for l in lines[1:] if l.split()[0] == r["group"])
        assert "E " + r["known_E"] not in line, line


def bundled_example_plain(tolvex, d):
    """Without --known: no known-motif column, one line a distinct motif."""
    compare(tolvex_summary(tolvex, d, []), False)


# Columns in another order, a name column beside the id, a match at E 0.05
# exactly (not named), a match without a name, a match of NA.
HAND = ("# a hand-made table\n"
        "representative\tE\tgroup\tknown_name\tconsensus\tknown_E\tsites\tcontrols_hit\tknown_match\thits\textra\n"
        "yes\t1.00e-09\t1\tCTCF\tCCGCGNGGNGGCAG\t1e-06\t30\t4\tMA0139.1\t25\tx\n"
        "no\t2.00e-09\t1\tCTCF\tCCGCGAGGTGGCAG\t1e-06\t28\t5\tMA0139.1\t24\tx\n"
        "yes\t3.00e-05\t2\tNA\tTGASTCA\t0.0001\t12\t9\tMA0099.3\t11\tx\n"
        "yes\t1.00e-02\t3\tGATA1\tAGATAA\t0.05\t40\t30\tMA0035.4\t20\tx\n"
        "yes\t2.00e+00\t4\tNA\tAAAAAA\tNA\t50\t45\tNA\t22\tx\n")


def hand_table(tolvex, d):
    path = os.path.join(d, "s.tsv")
    with open(path, "w") as f:
        f.write(HAND)
    lines = compare(path, True)
    assert len(lines) == 5, lines
    assert lines[1].endswith("CTCF (MA0139.1), E 1e-06"), lines[1]
    assert lines[2].endswith("MA0099.3, E 0.0001"), lines[2]
    assert "MA0035.4" not in lines[3] and "GATA1" not in lines[3], lines[3]
    assert lines[4].split()[0] == "4" and "NA" not in lines[4], lines[4]


CASES = {f.__name__: f for f in (bundled_example_named, bundled_example_plain, hand_table)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("case", choices=sorted(CASES))
    ap.add_argument("--tolvex", required=True)
    a = ap.parse_args()
    with tempfile.TemporaryDirectory() as d:
        try:
            CASES[a.case](os.path.abspath(a.tolvex), d)
        except AssertionError as e:
            print("FAILED: %s" % e)
            return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

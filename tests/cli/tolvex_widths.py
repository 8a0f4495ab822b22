"""Several motif widths in one run: a list or a range of -w is one analysis
over every width, its distinct motifs in one report, each width's
candidates the same as the analysis of that width alone."""
import functools
import os
import random
import re
import subprocess
import tempfile

from tolvex_cases import BANNER

PROG = "Tolvex"


@functools.cache
def planted():
    """60 records of 200 bases; a 12-base word planted in the first 20 (a
    change now and then), a 7-base one in records 10 to 40."""
    rng = random.Random(24)
    out = []
    for i in range(60):
        s = [rng.choice("ACGT") for _ in range(200)]
        for lo, hi, word in ((0, 20, "TTGACGCATGCA"), (10, 40, "GGAATCC")):
            if lo <= i < hi:
                site = list(word)
                if rng.random() < 0.3:
                    site[rng.randrange(len(site))] = rng.choice("ACGT")
                at = rng.randrange(len(s) - len(site))
                s[at:at + len(site)] = site
        if i % 7 == 3:
            s[rng.randrange(200)] = "N"  # a letter to draw
        out.append(">seq_%d\n%s\n" % (i, "".join(s)))
    return "".join(out)


def files():
    return {"in.fa": planted()}


BASE = ["-i", "in.fa", "-t", "8", "-s", "12", "-r", "3", "--seed", "9", "-g", "1"]


def run(args, exe="Tolvex"):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "in.fa"), "w") as f:
            f.write(planted())
        res = subprocess.run([EXES[exe]] + args + ["-o", "out.txt"], cwd=d, capture_output=True,
                             timeout=300)
        assert res.returncode == 0, res.stderr
        with open(os.path.join(d, "out.txt")) as f:
            return f.read()


def without_time(text):
    return "".join(l for l in text.splitlines(True) if not l.startswith("Total time"))


def blocks(text):
    """The motif blocks of a report, each without its rank."""
    body = without_time(text)
    return [re.sub(r"^Motif \d+:", "Motif:", b) for b in re.split(r"\n(?=Motif \d+: )", body)[1:]]


def report(d):
    with open(os.path.join(d, "out.txt")) as f:
        return f.read()


def summary_rows(text):
    """The candidates of a summary table, each by the columns its own width's
    search and counts make (consensus to log10_p, seed_source): the columns
    that do not depend on the other widths' candidates."""
    lines = [l.split("\t") for l in text.splitlines() if not l.startswith("#")]
    head = lines[0]
    keep = [head.index(c) for c in ("consensus", "width", "sites", "threshold", "hits", "controls_hit",
                                   "log10_p", "seed_source")]
    return sorted(tuple(r[k] for k in keep) for r in lines[1:])


def run_summary(args):
    with tempfile.TemporaryDirectory() as d:
        with open(os.path.join(d, "in.fa"), "w") as f:
            f.write(planted())
        res = subprocess.run([EXES["Tolvex"]] + args + ["--summary", "s.tsv", "-o", "out.txt"], cwd=d,
                             capture_output=True, timeout=300)
        assert res.returncode == 0, res.stderr
        with open(os.path.join(d, "s.tsv")) as f:
            return f.read()


def same_as_single_width_analyses(widths):
    """Each width's search is its own (the split, the masking and the
    controls are shared): its candidates and their counts are those of the
    analysis of that width alone; only E (over every width's candidates)
    and the groups change. The text report lists the distinct motifs, each
    block at its own width."""
    def check(d, res):
        got = report(d)
        with open(os.path.join(d, "s.tsv")) as f:
            rows = summary_rows(f.read())
        want = sorted(r for w in widths for r in summary_rows(run_summary(BASE + ["-w", str(w)])))
        assert rows == want, "the candidates differ from the single-width analyses'"
        thresholds = [re.search(r"^Pm .*\n", run(BASE + ["-w", str(w)]), re.M).group(0) for w in widths]
        found = re.search(r"^The (\d+) distinct motifs of widths (.*), the most significant first:\n", got, re.M)
        assert got.startswith(BANNER + "".join(thresholds) + found.group(0)), got[:600]
        assert found.group(2) == ", ".join(map(str, widths))
        heads = re.findall(r"^Motif (\d+): Wid (\d+); .*\n\*+\n.*\n((?:\d.*\n)+)", got, re.M)
        assert [int(h[0]) for h in heads] == list(range(1, int(found.group(1)) + 1)), heads
        for _, w, table in heads:
            assert int(w) in widths and len(table.splitlines()) == int(w)
        # The summary's representatives, in its order, are the report's motifs.
        reps = [l.split("\t")[1] for l in open(os.path.join(d, "s.tsv")).read().splitlines()
                if not l.startswith("#") and l.split("\t")[15] == "yes"]
        cons = re.findall(r"^Motif \d+: Wid \d+; .*; Con (\w+);", got, re.M)
        assert cons == reps[:3], (cons, reps)
    return check


def same_as(args, exe="Tolvex"):
    def check(d, res):
        assert without_time(report(d)) == without_time(run(args, exe)), "reports differ"
    return check


WIDTH_STAGES = "Find candidate motifs.\nScan all inputs using candidate motifs.\nRefine candidate motifs.\n"

# Two motifs of different widths and a minisatellite in the top sequences.
SHORT, LONG, UNIT = "TACGGATTCA", "GCTAGCATCGTTGACCAT", "CAGGTCCTAGAC"
COMPLEMENT = {"A": "T", "C": "G", "G": "C", "T": "A"}


def rc(word):
    return "".join(COMPLEMENT[c] for c in reversed(word))


@functools.cache
def two_widths():
    """500 records of 200 bases: the 10-base motif in about 30 %, the
    18-base one in about 25 % (either strand, a change in 3 of 10 sites),
    four copies of a 12-base unit in the first six."""
    rng = random.Random(24)
    out = []
    for i in range(500):
        s = [rng.choice("ACGT") for _ in range(200)]
        used = []

        def put(word):
            for _ in range(50):
                p = rng.randrange(200 - len(word))
                if all(p + len(word) <= a or p >= b for a, b in used):
                    used.append((p, p + len(word)))
                    w = list(word if rng.random() < 0.5 else rc(word))
                    if rng.random() < 0.3:
                        w[rng.randrange(len(w))] = rng.choice("ACGT")
                    s[p:p + len(w)] = w
                    return
        if i < 6:
            put(UNIT * 4)
        if rng.random() < 0.3:
            put(SHORT)
        if rng.random() < 0.25:
            put(LONG)
        out.append(">s%d\n%s\n" % (i, "".join(s)))
    return "".join(out)


def holds(con, word, core=8):
    """Whether a consensus holds a piece of `core` bases of word, either strand."""
    pieces = [word[k:k + core] for k in range(len(word) - core + 1)]
    return any(p in con or p in rc(con) for p in pieces)


def both_widths_first(d, res):
    """At default settings both motifs are the first two distinct motifs,
    each once among the significant ones, each at its own width in the
    summary and the MEME file; the repeat is not significant."""
    lines = [l.split("\t") for l in open(os.path.join(d, "s.tsv")).read().splitlines() if not l.startswith("#")]
    head = lines[0]
    rows = [dict(zip(head, l)) for l in lines[1:]]
    reps = [r for r in rows if r["representative"] == "yes"]
    significant = [r for r in reps if float(r["E"]) < 0.05]
    first, second = reps[0], reps[1]
    short, long_ = (first, second) if holds(first["consensus"], SHORT) else (second, first)
    assert holds(short["consensus"], SHORT) and holds(long_["consensus"], LONG), [r["consensus"] for r in reps[:3]]
    assert int(short["width"]) in (8, 10, 12) and int(long_["width"]) in (16, 20), (short, long_)
    for word in (SHORT, LONG):
        assert sum(holds(r["consensus"], word, 7) for r in significant) == 1, [r["consensus"] for r in significant]
    assert not any(holds(r["consensus"], UNIT * 2, 7) for r in significant), [r["consensus"] for r in significant]
    meme = open(os.path.join(d, "m.meme")).read()
    motifs = re.findall(r"^MOTIF \d+-(\w+) .*\nletter-probability matrix: alength= 4 w= (\d+) .*\n((?: .*\n)+)", meme,
                        re.M)
    assert [(m[0], m[1]) for m in motifs] == [(r["consensus"], r["width"]) for r in significant], motifs
    for _, w, matrix in motifs:
        assert len(matrix.splitlines()) == int(w)
    # The text report keeps its one width.
    assert re.findall(r"^Motif \d+: Wid (\d+);", report(d), re.M) == ["10"] * 3


def summary_table(d, name):
    lines = [l.split("\t") for l in open(os.path.join(d, name)).read().splitlines() if not l.startswith("#")]
    return [dict(zip(lines[0], l)) for l in lines[1:]]


def erased_rounds(d, res):
    """With the sites of the first round's best motif erased, the second
    round finds the other planted motif and not the first again; with both
    erased, the third finds nothing significant of either. The first
    round's candidates are those of the run without erasure (only E, over
    more candidates, changes)."""
    rows = summary_table(d, "s.tsv")
    significant = [r for r in rows if float(r["E"]) < 0.05]
    first = min((r for r in rows if not r["seed_source"].startswith("round")), key=lambda r: float(r["log10_p"]))
    erased, other = (SHORT, LONG) if holds(first["consensus"], SHORT) else (LONG, SHORT)
    round2 = [r for r in significant if r["seed_source"] == "round 2"]
    assert round2 and all(holds(r["consensus"], other, 7) and not holds(r["consensus"], erased, 7)
                          for r in round2), [r["consensus"] for r in round2]
    assert not any(r["seed_source"] == "round 3" and (holds(r["consensus"], SHORT, 7) or holds(r["consensus"], LONG, 7))
                   for r in significant)
    assert any(r["seed_source"] == "round 3" for r in rows), "no third round"
    reps = [r for r in rows if r["representative"] == "yes"]
    assert {holds(reps[0]["consensus"], w) for w in (SHORT, LONG)} == {True, False}
    assert holds(reps[0]["consensus"], SHORT) != holds(reps[1]["consensus"], SHORT), [r["consensus"] for r in reps[:3]]
    assert all(any(holds(r["consensus"], w) for r in reps[:2]) for w in (SHORT, LONG)), [r["consensus"] for r in reps[:3]]
    subprocess.run([EXES["Tolvex"], "-i", "in.fa", "-g", "1", "-r", "3", "--summary", "plain.tsv", "-o", "plain.txt"],
                   cwd=d, check=True, timeout=300)
    cols = ("consensus", "width", "sites", "threshold", "hits", "controls_hit", "log10_p", "seed_source")
    first = sorted(tuple(r[c] for c in cols) for r in rows if not r["seed_source"].startswith("round"))
    assert first == sorted(tuple(r[c] for c in cols) for r in summary_table(d, "plain.tsv"))


def same_on_eight_threads(d, res):
    """The analysis over every width, with an erasure round, on one thread
    and on eight: the same summary and MEME file (but the command line)."""
    subprocess.run([EXES["Tolvex"], "-i", "in.fa", "-g", "1", "--seed", "5", "--erase-rounds", "1", "--threads", "8",
                    "--summary", "s8.tsv", "--meme", "m8.meme", "-o", "out8.txt"], cwd=d, check=True, timeout=300)
    for one, eight in (("s.tsv", "s8.tsv"), ("m.meme", "m8.meme")):
        texts = [[l for l in open(os.path.join(d, f)).read().splitlines() if "command" not in l] for f in (one, eight)]
        assert texts[0] == texts[1], one


CASES = [
    dict(name="two_widths_and_a_repeat", args=["-i", "in.fa", "-g", "1", "-r", "3", "--summary", "s.tsv", "--meme",
                                               "m.meme", "-o", "out.txt"],
         files={"in.fa": two_widths}, status=0, stdout="", stderr="", check=both_widths_first),
    dict(name="erasure_rounds", args=["-i", "in.fa", "-g", "1", "-r", "3", "--erase-rounds", "2", "--summary", "s.tsv",
                                      "-o", "out.txt"],
         files={"in.fa": two_widths}, status=0, stdout="", stderr="", check=erased_rounds),
    dict(name="widths_same_on_any_threads",
         args=["-i", "in.fa", "-g", "1", "--seed", "5", "--erase-rounds", "1", "--threads", "1", "--summary", "s.tsv",
               "--meme", "m.meme", "-o", "out.txt"],
         files={"in.fa": two_widths}, status=0, stdout="", stderr="", check=same_on_eight_threads),
    dict(name="erasure_rounds_refused", args=["-i", "in.fa", "--erase-rounds", "11"], files=files, status=1,
         stdout="", stderr="Wrong number of rounds: --erase-rounds takes a whole number from 0 to 10.\n"),
    dict(name="list_same_as_single_width_analyses", args=BASE + ["-w", "7,12", "--summary", "s.tsv", "-o", "out.txt"],
         files=files, status=0, stdout="", stderr="", check=same_as_single_width_analyses([7, 12])),
    dict(name="range_same_as_single_width_analyses", args=BASE + ["-w", "6-8", "--summary", "s.tsv", "-o", "out.txt"],
         files=files, status=0, stdout="", stderr="", check=same_as_single_width_analyses([6, 7, 8])),
    # A range with a step is the list it names, in any order, each width once.
    dict(name="stepped_range_is_its_list", args=BASE + ["-w", "8-13:2", "-o", "out.txt"], files=files,
         status=0, check=same_as(BASE + ["-w", "12,8,10,8"])),
    # One width named twice, or a range of one, is the run of that width.
    dict(name="repeated_width_is_one_run", args=BASE + ["-w", "10,10", "-o", "out.txt"], files=files,
         status=0, check=same_as(BASE)),
    dict(name="range_of_one_is_one_run", args=BASE + ["-w", "9-9", "-o", "out.txt"], files=files,
         status=0, check=same_as(BASE + ["-w", "9"])),
    # The fast stages give the reference's report for every width.
    dict(name="widths_fast_matches_reference", args=BASE + ["-w", "6,11", "--threads", "4", "-o", "out.txt"],
         files=files, status=0, check=same_as(BASE + ["-w", "6,11"], exe="Tolvex-ref")),
    # Progress: each width's stages, then the report once.
    dict(name="widths_progress", args=BASE[:-2] + ["-w", "8,9", "-o", "out.txt"], files=files, status=0,
         stderr="", stdout="Read input.\n" + WIDTH_STAGES * 2 + "Print results.\n"),
]

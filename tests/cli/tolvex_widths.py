"""Several motif widths in one run: a list or a range of -w is one search a
width, its motifs in one report, each the same as the run of that width
alone."""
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


def same_as_single_widths(widths):
    def check(d, res):
        got = report(d)
        single = [run(BASE + ["-w", str(w)]) for w in widths]
        # The threshold lines of every width, then the line naming them.
        thresholds = [re.search(r"^Pm .*\n", s, re.M).group(0) for s in single]
        head = "".join(thresholds) + "The %d motifs of widths %s (up to 3 a width), " \
            "the most significant first:\n" % (3 * len(widths), ", ".join(map(str, widths)))
        assert got.startswith(BANNER + head), got[:600]
        want = [b for s in single for b in blocks(s)]
        assert sorted(blocks(got)) == sorted(want), "the blocks differ from the single-width runs'"
        assert len(blocks(got)) == len(want)
        ranks = [int(r) for r in re.findall(r"^Motif (\d+): Wid", got, re.M)]
        assert ranks == list(range(1, len(want) + 1)), ranks
    return check


def same_as(args, exe="Tolvex"):
    def check(d, res):
        assert without_time(report(d)) == without_time(run(args, exe)), "reports differ"
    return check


WIDTH_STAGES = "Find candidate motifs.\nScan all inputs using candidate motifs.\nRefine candidate motifs.\n"

CASES = [
    dict(name="list_same_as_single_widths", args=BASE + ["-w", "7,12", "-o", "out.txt"], files=files,
         status=0, stdout="", stderr="", check=same_as_single_widths([7, 12])),
    dict(name="range_same_as_single_widths", args=BASE + ["-w", "6-8", "-o", "out.txt"], files=files,
         status=0, stdout="", stderr="", check=same_as_single_widths([6, 7, 8])),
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
    # The extra outputs take one width.
    dict(name="widths_refuse_extra_outputs", args=BASE + ["-w", "8,9", "--meme", "m.meme", "-o", "out.txt"],
         files=files, status=1, stdout="",
         stderr="Several widths make the text report only: --meme, --sites, --sites-bed, --html, --summary "
                "and --logos take one width.\n"),
]

"""Command-line cases of the calibrated E-values: from 500 sequences on the
statistics search four fifths of the input and count the fifth held out;
below that they calibrate by null searches. Generated nulls must stay
quiet, planted motifs must stand out, and every output says what its
E-values rest on."""
import functools
import os
import random
import re
import subprocess

from tolvex_cases import read

PROG = "Tolvex"

PLANTED = "TACGGATTCA"
COMPLEMENT = {"A": "T", "C": "G", "G": "C", "T": "A"}


def rc(word):
    return "".join(COMPLEMENT[c] for c in reversed(word))


def random_bases(seed, n, length=200):
    rng = random.Random(seed)
    return "".join(">r%d\n%s\n" % (i, "".join(rng.choice("ACGT") for _ in range(length))) for i in range(n))


def five_mer_only(seed, n, length=200):
    """Sequences of an order-4 Markov chain whose transitions come from the
    5-mer counts of both strands of a long sequence of a skewed chain: all
    their structure is 5-mer composition, the same on both strands (a chain
    of counts that are their own reverse complements, and consistent, gives
    every word the probability of its reverse complement)."""
    rng = random.Random(seed)
    skew = [[x / sum(w) for x in w] for w in ([rng.random() ** 3 + 0.02 for _ in range(4)] for _ in range(256))]

    def walk(table, ctx, steps, out):
        for _ in range(steps):
            u, b = rng.random(), 0
            while b < 3 and u >= table[ctx][b]:
                u -= table[ctx][b]
                b += 1
            out.append(b)
            ctx = (ctx * 4 + b) & 255
        return ctx

    long_seq = []
    walk(skew, rng.randrange(256), 200000, long_seq)
    counts = [0] * 1024
    rcs = [3 - b for b in reversed(long_seq)]
    for s in (long_seq, rcs):
        code = 0
        for i, b in enumerate(s):
            code = (code * 4 + b) & 1023
            if i >= 4:
                counts[code] += 1
    table = []
    for ctx in range(256):
        w = [counts[ctx * 4 + b] + 0.5 for b in range(4)]
        table.append([x / sum(w) for x in w])
    out = []
    for i in range(n):
        s = []
        walk(table, rng.randrange(256), length, s)
        out.append(">f%d\n%s\n" % (i, "".join("ACGT"[b] for b in s)))
    return "".join(out)


def planted_input(seed, n, share=0.3, top=5, length=200):
    """Random bases; PLANTED, either strand, in the first `top` sequences
    and in about `share` of the others."""
    rng = random.Random(seed)
    out = []
    for i in range(n):
        s = [rng.choice("ACGT") for _ in range(length)]
        if i < top or rng.random() < share:
            w = PLANTED if rng.random() < 0.5 else rc(PLANTED)
            p = rng.randrange(length - len(w))
            s[p:p + len(w)] = list(w)
        out.append(">s%d\n%s\n" % (i, "".join(s)))
    return "".join(out)


def looks_planted(con):
    return any(core in con or core in rc(con) for core in ("TACGGAT", "ACGGATT", "CGGATTC"))


def summary_rows(d, name="s.tsv"):
    lines = read(d, name).split("\n")
    notes = [l for l in lines if l.startswith("#")]
    body = [l for l in lines[:-1] if not l.startswith("#")]
    head = body[0].split("\t")
    return [dict(zip(head, l.split("\t"))) for l in body[1:]], notes


def run(d, args):
    r = subprocess.run([EXES["Tolvex"]] + args, cwd=d, capture_output=True, timeout=600)
    assert r.returncode == 0, r.stderr
    return r


RUN = ["-i", "in.fa", "-o", "out.txt", "-g", "1", "--summary", "s.tsv"]


def quiet_nulls(make, n, widths=()):
    """Twenty generated null inputs: at most one with any E below 0.05, none
    below 1e-3. Without widths, over the analysis's own widths: one E over
    every width's candidates."""
    def check(d, res):
        below, lowest = 0, []
        for seed in range(1, 21):
            with open(os.path.join(d, "in.fa"), "w") as f:
                f.write(make(seed, n))
            run(d, RUN + (["-w", ",".join(map(str, widths))] if widths else []))
            rows, _ = summary_rows(d)
            assert rows and all(r["E_basis"] == ("holdout" if n >= 500 else r["E_basis"]) for r in rows)
            e = min(float(r["E"]) for r in rows)
            lowest.append(e)
            below += e < 0.05
        assert below <= 1 and min(lowest) >= 1e-3, "null best E-values: %r" % lowest
    return check


def planted_first(limit, basis):
    """The planted motif is distinct motif 1 with an E below `limit`, on the
    basis named; the table says where its counts come from."""
    def check(d, res):
        rows, notes = summary_rows(d)
        reps = [r for r in rows if r["representative"] == "yes"]
        first = reps[0]
        assert looks_planted(first["consensus"]), first
        assert float(first["E"]) < limit and first["E_basis"] in basis, first
        assert all(r["E_basis"] in basis for r in rows)
        if "holdout" in basis:
            assert all(r["threshold_source"] == "training" for r in rows)
            # Counted on the 100 held-out sequences and their 200 controls.
            assert 0 < int(first["hits_heldout"]) <= 100 and 0 <= int(first["controls_heldout"]) <= 200, first
            assert any(n.startswith("# counted: the 100 held-out sequences") for n in notes), notes
            assert any("order-4 Markov chains" in n for n in notes), notes
        else:
            assert all(r["threshold_source"] == "in-sample" for r in rows)
            pooled = {r["controls_heldout"] for r in rows}
            assert len(pooled) == 1 and int(pooled.pop()) > 0, "the pooled null candidates differ"
            beyond = [r for r in rows if r["E_basis"] == "beyond-null-runs"]
            assert first in beyond and all(int(r["hits_heldout"]) == 0 for r in beyond), first
            assert all(int(r["hits_heldout"]) > 0 for r in rows if r["E_basis"] == "null-runs")
        es = [float(r["E"]) for r in rows]
        assert es == sorted(es), "rows not in order of E"
    return check


def page_and_meme_say_basis(text):
    """The page gives every E-value with its basis; the MEME file's comment
    line says what its E-values rest on."""
    def check(d, res):
        page = read(d, "r.html")
        values = re.findall(r'class="evalue">([^<]*)<', page)
        assert values and all(text in v for v in values), values[:3]
        meme = read(d, "m.meme").split("\nALPHABET=")[0]
        assert re.search(r"^# E (from held-out counts|calibrated by \d+ null runs|in-sample)", meme, re.M), meme
    return check




def report_unchanged(d, res):
    """The report is the search on every sequence, as without statistics."""
    run(d, ["-i", "in.fa", "-o", "plain.txt", "-g", "1"])
    strip = lambda t: re.sub(r"Total time \d+:\d+:\d+\.\n$", "", t)
    assert strip(read(d, "out.txt")) == strip(read(d, "plain.txt"))


def sites_in_every_sequence(d, res):
    """The sites shown are the windows at the tuned threshold in every
    sequence, the held-out ones among them."""
    report_unchanged(d, res)
    rows, _ = summary_rows(d)
    lines = [l.split("\t") for l in read(d, "sites.tsv").split("\n")[2:] if l]
    first = [l for l in lines if l[0] == "1"]
    assert first and first[0][1] == [r for r in rows if r["representative"] == "yes"][0]["consensus"]
    held = {int(l[2][1:]) % 5 for l in first}
    assert 4 in held and len(held) == 5, held
    threshold = float([r for r in rows if r["representative"] == "yes"][0]["threshold"])
    assert threshold > 0


def same_for_threads(args):
    def check(d, res):
        run(d, args + ["--summary", "t.tsv", "-o", "o2.txt", "--threads", "8"])
        assert summary_rows(d)[0] == summary_rows(d, "t.tsv")[0], "the summaries differ"
    return check


def genome_fasta(seed, chroms):
    """A plain genome FASTA of random bases, lines of 60."""
    rng = random.Random(seed)
    out = []
    for name, length in chroms:
        s = "".join(rng.choice("ACGT") for _ in range(length))
        out.append(">%s\n%s" % (name, "".join(s[i:i + 60] + "\n" for i in range(0, length, 60))))
    return "".join(out)


def tiled_peaks(chrom, n, step):
    return "".join("%s\t%d\t%d\n" % (chrom, k * step, k * step + 100) for k in range(n))


def genomic_controls_named(d, res):
    rows, notes = summary_rows(d)
    assert any(re.match(r"# controls: \d+ windows of genome file genome\.fa \(of 200 asked for\)", n)
               for n in notes), notes
    assert all(r["E_basis"] == "holdout" for r in rows)


def repeats_in_the_top(seed=12, n=500):
    """planted_input's motif, with (GT)20 or C14 runs in the first 40
    sequences and in about 15 % of the others."""
    rng = random.Random(seed)
    out = []
    for i in range(n):
        s = [rng.choice("ACGT") for _ in range(200)]
        if i < 5 or rng.random() < 0.3:
            w = PLANTED if rng.random() < 0.5 else rc(PLANTED)
            p = rng.randrange(190)
            s[p:p + 10] = list(w)
        if i < 40 or rng.random() < 0.15:
            rep = "GT" * 20 if rng.random() < 0.5 else "C" * 14
            p = rng.randrange(200 - len(rep))
            s[p:p + len(rep)] = list(rep)
        out.append(">s%d\n%s\n" % (i, "".join(s)))
    return "".join(out)


def beyond_the_top(d, res):
    """A motif in 15 % of the sequences and none of the top ones: word
    seeds find it, first; seeded from the top sequences alone it is no
    candidate."""
    rows, _ = summary_rows(d)
    first = [r for r in rows if r["representative"] == "yes"][0]
    assert looks_planted(first["consensus"]) and float(first["E"]) < 0.05, first
    assert first["seed_source"] == "word", first
    run(d, RUN[:-1] + ["top.tsv", "--seed", "3", "--no-word-seeds", "-w", "10"])
    top, _ = summary_rows(d, "top.tsv")
    assert not any(looks_planted(r["consensus"]) for r in top), [r["consensus"] for r in top][:5]
    assert all(r["seed_source"] == "top" for r in top)


def planted_is_first(d, name):
    rows, notes = summary_rows(d, name)
    first = [r for r in rows if r["representative"] == "yes"][0]
    assert looks_planted(first["consensus"]) and float(first["E"]) < 1e-10, first
    return rows, notes


def masked_repeats(d, res):
    """Seeded from the top sequences only: masked by default, the repeats
    neither seed nor count, and the planted motif is first; with --no-dust
    the repeats take every candidate. Word seeds find the planted motif
    beyond the repeats of the top sequences even then."""
    rows, notes = planted_is_first(d, "s.tsv")
    masked = [n for n in notes if n.startswith("# masked: ")]
    assert masked and int(masked[0].split()[2]) > 1000, masked
    assert all(r["seed_source"] == "top" for r in rows)
    run(d, RUN[:-1] + ["plain.tsv", "--seed", "3", "--no-dust", "--no-word-seeds", "-w", "10"])
    plain, notes = summary_rows(d, "plain.tsv")
    assert not any(looks_planted(r["consensus"]) for r in plain), [r["consensus"] for r in plain][:5]
    assert not any(n.startswith("# masked: ") for n in notes), notes
    run(d, RUN[:-1] + ["words.tsv", "--seed", "3", "--no-dust", "-w", "10"])
    rows, _ = planted_is_first(d, "words.tsv")
    first = [r for r in rows if r["representative"] == "yes"][0]
    assert first["seed_source"] == "word", first


@functools.cache
def planted500():
    return planted_input(7, 500)


@functools.cache
def planted60():
    return planted_input(8, 60, share=0.5)


@functools.cache
def planted60_sparse():
    # Null copies that were shuffles keeping each sequence's 5-mers kept
    # most of its sites: the null searches found it too, and E stayed 2e-3.
    return planted_input(8, 60, share=0.3)


CASES = [
    # Random bases at the report's width; the harder nulls over every width.
    dict(name="nulls_quiet_random_500", args=["--version"], status=0, check=quiet_nulls(random_bases, 500, [10])),
    dict(name="nulls_quiet_five_mer_500", args=["--version"], status=0, check=quiet_nulls(five_mer_only, 500)),
    dict(name="nulls_quiet_random_60", args=["--version"], status=0, check=quiet_nulls(random_bases, 60, [10])),
    dict(name="nulls_quiet_five_mer_60", args=["--version"], status=0, check=quiet_nulls(five_mer_only, 60)),
    dict(name="holdout_finds_planted_500", args=RUN + ["--seed", "3"], files={"in.fa": planted500},
         status=0, stdout="", stderr="", check=planted_first(1e-10, ("holdout",))),
    dict(name="null_runs_find_planted_60", args=RUN + ["--seed", "3"], files={"in.fa": planted60},
         status=0, stdout="", stderr="", check=planted_first(1e-3, ("null-runs", "beyond-null-runs"))),
    dict(name="null_runs_find_planted_60_in_30_percent", args=RUN + ["--seed", "3"], files={"in.fa": planted60_sparse},
         status=0, stdout="", stderr="", check=planted_first(1e-3, ("null-runs", "beyond-null-runs"))),
    dict(name="holdout_outputs_say_basis", args=RUN + ["--html", "r.html", "--meme", "m.meme"],
         files={"in.fa": planted500}, status=0, stdout="", stderr="", check=page_and_meme_say_basis("(held-out count)")),
    dict(name="in_sample_labelled", args=RUN + ["--html", "r.html", "--meme", "m.meme", "--in-sample"],
         files={"in.fa": planted60}, status=0, stdout="", stderr="",
         check=page_and_meme_say_basis("in-sample: ranks, not calibrated")),
    dict(name="null_runs_outputs_say_basis", args=RUN + ["--html", "r.html", "--meme", "m.meme"],
         files={"in.fa": planted60}, status=0, stdout="", stderr="", check=page_and_meme_say_basis("20 null runs)")),
    dict(name="holdout_sites_in_every_sequence", args=RUN + ["--sites", "sites.tsv", "--seed", "3"],
         files={"in.fa": planted500}, status=0, stdout="", stderr="", check=sites_in_every_sequence),
    dict(name="holdout_same_for_threads", args=RUN + ["--threads", "1"], files={"in.fa": planted500},
         status=0, stdout="", stderr="", check=same_for_threads(["-i", "in.fa", "-g", "1"])),
    dict(name="null_runs_same_for_threads", args=RUN + ["--threads", "1", "--null-runs", "3"],
         files={"in.fa": planted60}, status=0, stdout="", stderr="",
         check=same_for_threads(["-i", "in.fa", "-g", "1", "--null-runs", "3"])),
]

def notes_say(*patterns):
    def check(d, res):
        rows, notes = summary_rows(d)
        assert rows and all(r["E_basis"] == "holdout" for r in rows)
        for p in patterns:
            assert any(re.match(p, n) for n in notes), (p, notes)
    return check


# The mechanisms at the planted motif's width (more widths find it anyway).
CASES.append(dict(name="word_seeds_find_a_motif_beyond_the_top", args=RUN + ["--seed", "3", "-w", "10"],
                  files={"in.fa": lambda: planted_input(13, 500, share=0.15, top=0)}, status=0, stdout="", stderr="",
                  check=beyond_the_top))
CASES.append(dict(name="low_complexity_masked_by_default", args=RUN + ["--seed", "3", "--no-word-seeds", "-w", "10"],
                  files={"in.fa": repeats_in_the_top}, status=0, stdout="", stderr="", check=masked_repeats))

# The user's controls and shuffles are split like the input.
CASES.append(dict(name="holdout_splits_the_control_file", args=RUN + ["--control", "c.fa"],
                  files={"in.fa": planted500, "c.fa": lambda: random_bases(3, 600)}, status=0, stdout="", stderr="",
                  check=notes_say(r"# controls: the 120 held-out sequences of control sequence file c\.fa "
                                  r"\(every fifth; the other 480 set the thresholds\)$")))
CASES.append(dict(name="holdout_shuffles_each_part", args=RUN + ["--shuffle-order", "2"],
                  files={"in.fa": planted500}, status=0, stdout="", stderr="",
                  check=notes_say(r"# controls: 200 shuffled copies of them \(keeping the counts of every word of 2 "
                                  r"letters; shuffle seed 1\)$")))

# --peaks with --genome: the held-out controls are windows of the genome.
CASES.append(dict(name="holdout_controls_from_the_genome",
                  args=["--peaks", "p.bed", "--genome", "genome.fa", "-o", "out.txt", "-g", "1", "--summary", "s.tsv"],
                  files={"genome.fa": lambda: genome_fasta(4, [("chr1", 200000), ("chr2", 100000)]),
                         "p.bed": lambda: tiled_peaks("chr1", 500, 300)},
                  status=0, stdout="", stderr="", check=genomic_controls_named))
CASES.append(dict(name="refused_genome_without_room_for_controls",
                  args=["--peaks", "p.bed", "--genome", "genome.fa", "-o", "out.txt", "-g", "1", "--summary", "s.tsv"],
                  files={"genome.fa": lambda: genome_fasta(5, [("chr1", 50000)]),
                         "p.bed": lambda: tiled_peaks("chr1", 500, 100)},
                  status=1, stdout="",
                  stderr_re=r"(?s:.*)" + re.escape(
                      "Genome file genome.fa gave 0 of the 800 control windows asked for (as long as the peak "
                      "windows, in their GC bins, outside them, at most 10 % N): give --control or --shuffle-order.\n")))

NULL_RUNS_MESSAGE = "Wrong number of null runs: --null-runs takes a whole number from 1 to 1000.\n"
REFUSALS = [("null_runs_%d" % k, ["--null-runs", v], {}, NULL_RUNS_MESSAGE)
            for k, v in enumerate(["0", "1001", "2x", "", "-3"])] + [
    # Two long control sequences: usable bases enough, too few to split.
    ("holdout_controls_too_few", ["--control", "c.fa"], {"c.fa": lambda: random_bases(7, 2, 3000)},
     "Control sequence file c.fa has 2 sequences; counting on a held-out fifth needs at least 5.\n"),
]
for name, more, files, message in REFUSALS:
    fs = {"in.fa": lambda: random_bases(1, 500, 60)}
    fs.update(files)
    case = dict(name="refused_" + name, args=["-i", "in.fa", "-g", "1", "--summary", "s.tsv"] + more, files=fs,
                status=1, stdout="")
    if name.startswith("holdout"):
        case["stderr_re"] = re.escape("*" * 39 + " \n") + r"(?s:.*)\n" + re.escape(message)
    else:
        case["stderr"] = message
    CASES.append(case)

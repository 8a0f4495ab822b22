"""Command-line cases of the motif statistics: the summary table, the
controls, soft-masked bases and the distinct motifs, on generated inputs
whose answer is known (counted in-sample where the case is about the
counts themselves; the calibrated E-values have cases of their own)."""
import functools
import os
import random
import re
import subprocess

from provenance import same_run
from tolvex_cases import example_file, read

PROG = "Tolvex"

PLANTED = "TACGGATTCA"
REPEAT = "ggtcatgc"  # a soft-masked tandem repeat: five copies in a row
COMPLEMENT = {"A": "T", "C": "G", "G": "C", "T": "A"}


def rc(word):
    return "".join(COMPLEMENT[c] for c in reversed(word.upper()))


def bases(rng, n):
    return [rng.choice("ACGT") for _ in range(n)]


def planted_input(seed=1, n=200, length=200, share=0.5, top=5, repeats=(0, 3)):
    """n sequences; PLANTED (one letter changed now and then, either strand)
    in the first `top` and in about `share` of the others; the repeat in the
    sequences `repeats`."""
    rng = random.Random(seed)
    out = []
    for i in range(n):
        s = bases(rng, length)
        if i < top or rng.random() < share:
            w = list(PLANTED)
            if rng.random() < 0.3:
                w[rng.randrange(10)] = rng.choice("ACGT")
            if rng.random() < 0.5:
                w = list(rc("".join(w)))
            p = rng.randrange(length - 10)
            s[p:p + 10] = w
        if i in repeats:
            rep = REPEAT * 5
            p = rng.randrange(length - len(rep))
            s[p:p + len(rep)] = list(rep)
        out.append(">seq%d\n%s\n" % (i + 1, "".join(s)))
    return "".join(out)


def random_input(seed, n=500, length=100):
    rng = random.Random(seed)
    return "".join(">r%d\n%s\n" % (i, "".join(bases(rng, length))) for i in range(n))


def summary_rows(d, name="s.tsv"):
    """The summary's rows as dicts, in file order, and its '#' lines."""
    lines = read(d, name).split("\n")
    assert lines[-1] == "", "no newline at the end"
    notes = [l for l in lines if l.startswith("#")]
    body = [l for l in lines[:-1] if not l.startswith("#")]
    head = body[0].split("\t")
    assert head == ["report_rank", "consensus", "width", "sites", "threshold", "hits", "controls_hit",
                    "log10_p", "E", "E_basis", "threshold_source", "hits_heldout", "controls_heldout", "seed_source",
                    "group", "representative", "known_match", "known_name", "known_E", "centrality_log10_p"], head
    # Without --centred (or --peaks) no sequence has a centre.
    assert all(l.split("\t")[-1] == "NA" for l in body[1:]), "centrality of input that is not centred"
    return [dict(zip(head, l.split("\t"))) for l in body[1:]], notes


def looks_planted(con):
    return any(core in con or core in rc(con) for core in ("TACGGAT", "ACGGATT", "CGGATTC"))


def sites_by_sequence(report, rank):
    """How many sites motif `rank` of a report has in each sequence."""
    block = report.split("\nMotif %d:" % rank)[1].split("\nMotif %d:" % (rank + 1))[0]
    n = {}
    for name in re.findall(r"^>(\S+)\tLen \d+\tSite #", block, re.M):
        n[name] = n.get(name, 0) + 1
    return n


def planted_first(d, res):
    """The search's own order puts the repeat first (many sites in the two
    sequences that hold it); ordered by significance the planted motif is
    distinct motif 1 with a tiny E, and every other distinct motif, the
    repeat's among them, is ten orders of magnitude behind it."""
    in_repeats = sites_by_sequence(read(d, "out.txt"), 1)
    assert min(in_repeats.get("seq1", 0), in_repeats.get("seq4", 0)) >= 5, in_repeats
    rows, _ = summary_rows(d)
    reps = [r for r in rows if r["representative"] == "yes"]
    first = reps[0]
    assert first["group"] == "1" and looks_planted(first["consensus"]), first
    assert float(first["E"]) < 1e-15, first
    assert all(float(r["E"]) > 1e10 * float(first["E"]) for r in reps[1:]), reps[:3]
    repeat_group = [r["group"] for r in rows if r["report_rank"] == "1"][0]
    assert repeat_group != "1", "the report's motif 1 is in the planted motif's group"
    # Every candidate is in the table once, the rows in order of E.
    assert sorted(int(r["report_rank"]) for r in rows) == list(range(1, len(rows) + 1))
    es = [float(r["E"]) for r in rows]
    assert es == sorted(es), "rows not in order of E"


def masked_repeats_kept_out(d, res):
    """The five strongest sequences hold a soft-masked repeat: read as they
    are, the repeat takes every candidate's place and the planted motif is
    not even a candidate; with --mask-lowercase it is the report's motif 1
    and distinct motif 1."""
    rows, _ = summary_rows(d, "plain.tsv")
    assert not any(looks_planted(r["consensus"]) for r in rows), [r["consensus"] for r in rows][:5]
    rows, _ = summary_rows(d)
    assert looks_planted(rows[0]["consensus"]) and rows[0]["report_rank"] == "1", rows[0]
    assert float(rows[0]["E"]) < 1e-30, rows[0]


def known_without_name(d, res):
    rows, _ = summary_rows(d)
    assert rows[0]["known_match"] == "TV0001.1" and rows[0]["known_name"] == "NA", rows[0]
    assert all(r["known_name"] == "NA" for r in rows), [r["known_name"] for r in rows]


def known_in_summary(d, res):
    """--known: every candidate's best match is in the summary; the distinct
    motif 1 of the bundled example is its planted motif, TV0001.1."""
    rows, _ = summary_rows(d)
    assert rows[0]["known_match"] == "TV0001.1" and rows[0]["known_name"] == "TOL1", rows[0]
    assert float(rows[0]["known_E"]) < 0.05, rows[0]
    assert all(r["known_match"] != "NA" for r in rows), "a candidate without its match"
    assert all(r["known_name"] not in ("", "NA") for r in rows), "every bundled known motif has a name"
    plain, _ = summary_rows(d, "plain.tsv")
    assert all(r["known_match"] == "NA" and r["known_name"] == "NA" and r["known_E"] == "NA" for r in plain)
    first_row = read(d, "r.html").split('<tr class="group" data-group="1">')[1].split("</tr>")[0]
    assert "<td>TOL1 (TV0001.1), <span class=\"evalue\">E " in first_row, first_row[-200:]


def summary_notes(want):
    def check(d, res):
        _, notes = summary_rows(d)
        text = "\n".join(notes)
        for w in want:
            assert re.search(w, text, re.M), "%r not in %r" % (w, text)
    return check


def run_report(d, args):
    r = subprocess.run([EXES["Tolvex"]] + args + ["-o", "again.txt", "-g", "1"], cwd=d, capture_output=True,
                       timeout=300)
    assert r.returncode == 0, r.stderr
    return re.sub(r"Total time \d+:\d+:\d+\.\n$", "", read(d, "again.txt"))


def report_as(args):
    """The report is the one of a run with `args` instead."""
    def check(d, res):
        got = re.sub(r"Total time \d+:\d+:\d+\.\n$", "", read(d, "out.txt"))
        assert got == run_report(d, args), "the report differs from that of %r" % args
    return check


def lower_to_n(text):
    lines = text.splitlines(True)
    return "".join(l if l.startswith(">") else re.sub("[a-z]", "N", l) for l in lines)


def same_summary_as(args):
    """The summary's rows are those of a run with `args` instead."""
    def check(d, res):
        mine, _ = summary_rows(d)
        r = subprocess.run([EXES["Tolvex"]] + args, cwd=d, capture_output=True, timeout=300)
        assert r.returncode == 0, r.stderr
        other, _ = summary_rows(d, "t.tsv")
        assert mine == other, "the summaries differ"
    return check


def meme_carries_distinct(d, res):
    """--distinct: the MEME file, the site table and the logos hold the
    groups' representatives with an E-value below 0.05 (at least the
    first), the most significant first, up to -r."""
    rows, _ = summary_rows(d)
    reps = [r for k, r in enumerate(r for r in rows if r["representative"] == "yes")
            if k == 0 or float(r["E"]) < 0.05][:3]
    meme = read(d, "m.meme")
    got = re.findall(r"^MOTIF (\d+)-(\w+) \S+\nletter-probability matrix: .* E= (\S+)$", meme, re.M)
    assert [(n, c, e) for n, c, e in got] == [(str(k + 1), r["consensus"], r["E"]) for k, r in enumerate(reps)], got
    site_ranks = {l.split("\t")[:2][0] + " " + l.split("\t")[1] for l in read(d, "sites.tsv").split("\n")[2:] if l}
    assert site_ranks == {"%d %s" % (k + 1, r["consensus"]) for k, r in enumerate(reps)}, site_ranks
    assert sorted(os.listdir(os.path.join(d, "logos"))) == sorted(
        "logo%d%s.svg" % (k + 1, s) for k in range(len(reps)) for s in ("", "_rc"))


def controls_are_the_input(d, res):
    """Counted against the input itself, no candidate can stand out."""
    rows, notes = summary_rows(d)
    assert any("control sequence file same.fa" in n for n in notes), notes
    for r in rows:
        assert r["hits"] == r["controls_hit"], r
        assert float(r["log10_p"]) > -0.31, r  # p at least about one half


def page_summary(d, res):
    """The page opens with one row per distinct motif, each with its logo;
    every motif section gives its E-value and group; a legend explains the
    site map's colours."""
    rows, _ = summary_rows(d)
    page = read(d, "r.html")
    groups = re.findall(r'<tr class="group" data-group="(\d+)"><td>\d+</td><td><svg', page)
    assert groups == [r["group"] for r in rows if r["representative"] == "yes"], groups
    assert page.index('class="distinct"') < page.index('<section class="motif">')
    shown = [r for k, r in enumerate(r for r in rows if r["representative"] == "yes")
             if k == 0 or float(r["E"]) < 0.05][:2]
    assert len(re.findall(r'<p class="significance">E-value <span class="evalue">', page)) == len(shown)
    assert "site on the forward strand" in page and "site on the reverse strand" in page


SEARCH = ["-i", "in.fa", "--seed", "3", "-s", "60"]
PLANTED_ARGS = SEARCH + ["-o", "out.txt", "-g", "1"]
SHUFFLE_MESSAGE = "Wrong shuffle order: --shuffle-order takes a whole number from 1 to 6.\n"


@functools.cache
def planted():
    return planted_input()


@functools.cache
def soft_masked():
    """Two hundred records, soft-masked repeats in four, an N run in three."""
    text = planted_input(seed=2, repeats=(0, 1, 7, 40))
    recs = text.split("\n")
    for k in (3, 11, 99):
        line = 2 * k + 1
        recs[line] = recs[line][:50] + "N" * 12 + recs[line][62:]
    return "\n".join(recs)


CASES = [
    dict(name="planted_motif_is_distinct_first", args=PLANTED_ARGS + ["--summary", "s.tsv", "--in-sample"],
         files={"in.fa": planted}, status=0, stdout="", stderr="", check=planted_first),
    dict(name="summary_names_run_and_controls", args=PLANTED_ARGS + ["--summary", "s.tsv", "--in-sample"],
         files={"in.fa": planted}, status=0, stdout="", stderr="",
         check=summary_notes([r"^# Tolvex \S+$",
                              r"^# command: Tolvex -i in\.fa --seed 3 -s 60 -o out\.txt -g 1 --summary s\.tsv --in-sample$",
                              r"^# E basis: E in-sample: ranks, not calibrated$",
                              r"# seed: 3 \(from --seed\)", r"# background: Markov order 3, from the input",
                              r"# counted: the 200 confirmed sequences",
                              r"# controls: 1000 shuffled copies of them \(5 of each sequence, keeping the counts of every "
                              r"word of 3 letters; shuffle seed 3\)"])),
    # Only outputs or controls: the report is as without them.
    dict(name="report_unchanged_by_statistics",
         args=PLANTED_ARGS + ["--summary", "s.tsv", "--distinct", "--meme", "m.meme", "--html", "r.html",
                              "--control", "in.fa", "--shuffle-order", "5"],
         files={"in.fa": planted}, status=0, stdout="", stderr="", check=report_as(SEARCH)),
    # --mask-lowercase reads soft-masked letters as an N would be read.
    dict(name="mask_lowercase_reads_like_n", args=PLANTED_ARGS + ["--mask-lowercase"],
         files={"in.fa": soft_masked, "n.fa": lambda: lower_to_n(soft_masked())},
         status=0, stdout="", stderr="", check=report_as(["-i", "n.fa", "--seed", "3", "-s", "60"])),
    dict(name="mask_lowercase_keeps_repeats_out",
         args=["-i", "in.fa", "-o", "out.txt", "-g", "1", "--seed", "3", "--summary", "s.tsv", "--mask-lowercase",
               "--in-sample", "-w", "10"],
         files={"in.fa": lambda: planted_input(repeats=(0, 1, 2, 3, 4))}, status=0, stdout="", stderr="",
         setup=lambda d: subprocess.run([EXES["Tolvex"], "-i", "in.fa", "-o", "plain.txt", "-g", "1", "--seed", "3",
                                         "--summary", "plain.tsv", "--in-sample", "-w", "10"], cwd=d, check=True,
                                        timeout=300),
         check=masked_repeats_kept_out),
    # At the planted motif's width: wider candidates of 60 sequences carry
    # flanks that weaken the match.
    dict(name="summary_names_known_matches",
         args=["-i", "in.fa", "-o", "out.txt", "-g", "1", "--summary", "s.tsv", "--known", "known.jaspar",
               "--html", "r.html", "-w", "10"],
         files={"in.fa": lambda: example_file("peaks.fa"), "known.jaspar": lambda: example_file("motifs/known.jaspar")},
         setup=lambda d: subprocess.run([EXES["Tolvex"], "-i", "in.fa", "-o", "plain.txt", "-g", "1", "--summary",
                                         "plain.tsv"], cwd=d, check=True, timeout=300),
         status=0, stdout="", stderr="", check=known_in_summary),
    # A known motif without a name of its own (HOMER's name field is its id).
    dict(name="summary_known_match_without_name",
         args=["-i", "in.fa", "-o", "out.txt", "-g", "1", "--summary", "s.tsv", "--known", "known.motif"],
         files={"in.fa": lambda: example_file("peaks.fa"), "known.motif": lambda: example_file("motifs/known.motif")},
         status=0, stdout="", stderr="", check=known_without_name),
    # The same E-values whatever the clock or the thread count.
    dict(name="summary_same_without_seed_and_threads",
         args=["-i", "in.fa", "-o", "out.txt", "-g", "1", "--summary", "s.tsv", "--threads", "1"],
         files={"in.fa": planted}, status=0, stdout="", stderr="",
         check=same_summary_as(["-i", "in.fa", "-o", "o2.txt", "-g", "1", "--summary", "t.tsv", "--threads", "8"])),
    dict(name="distinct_outputs_carry_representatives",
         args=PLANTED_ARGS + ["-r", "3", "--distinct", "--summary", "s.tsv", "--meme", "m.meme", "--sites",
                              "sites.tsv", "--logos", "logos"],
         files={"in.fa": planted}, status=0, stdout="", stderr="", check=meme_carries_distinct),
    dict(name="input_as_controls_gives_nothing",
         args=PLANTED_ARGS + ["--summary", "s.tsv", "--control", "same.fa", "--in-sample"],
         files={"in.fa": planted, "same.fa": planted}, status=0, stdout="", stderr="",
         check=controls_are_the_input),
    dict(name="page_opens_with_distinct_motifs", args=PLANTED_ARGS + ["-r", "2", "--summary", "s.tsv", "--html", "r.html"],
         files={"in.fa": planted}, status=0, stdout="", stderr="", check=page_summary),
    # Nothing of the statistics runs without an extra output, which all show
    # the statistics' motifs: a control file that would be refused is not
    # even read.
    dict(name="no_statistics_without_their_outputs",
         args=["-i", "in.fa", "-o", "out.txt", "-g", "1", "--control", "bad.fa"],
         files={"in.fa": planted, "bad.fa": ">c\nAC\tGT\n"}, status=0, stdout="", stderr=""),
]

# Refusals: one line, exit 1, before the search (the report file holds only
# what the options had written when refused).
# Refused once the input is read: the banner (and the threshold line) are in
# the report stream before the message.
LATE = re.escape("*" * 39 + " \n") + r"(?s:.*)\n"
REFUSALS = [
    ("control_missing", ["--summary", "s.tsv", "--control", "none.fa"], {}, "Can't open control sequence file.\nnone.fa: No such file or directory\n"),
    ("control_not_fasta", ["--summary", "s.tsv", "--control", "c.fa"], {"c.fa": ">c\nACGT\nAC\tGT\n"},
     "Control sequence file c.fa line 3 holds a tab or a digit: not a FASTA sequence.\n"),
    ("control_without_bases", ["--summary", "s.tsv", "--control", "c.fa"], {"c.fa": ">c\n>d\n"},
     "No sequences in control sequence file.\n"),
    ("control_byte_order_mark", ["--summary", "s.tsv", "--control", "c.fa"], {"c.fa": "\ufeff>c\nACGT\n"},
     "Control sequence file c.fa begins with a byte-order mark.\n"),
    ("summary_unwritable", ["--summary", "no/such/dir/s.tsv"], {},
     "Can't open summary file.\nno/such/dir/s.tsv: No such file or directory\n"),
    ("summary_named_twice", ["--summary", "x.txt", "--html", "x.txt"], {}, "Output file x.txt is named twice.\n"),
    ("summary_is_an_input", ["--summary", "in.fa"], {}, "Output file in.fa is an input file.\n"),
] + [("shuffle_order_%d" % k, ["--shuffle-order", v], {}, SHUFFLE_MESSAGE)
     for k, v in enumerate(["0", "7", "3x", ""])]
for name, more, files, message in REFUSALS:
    fs = {"in.fa": lambda: random_input(1, n=20)}
    fs.update(files)
    case = dict(name="refused_" + name, args=["-i", "in.fa", "-g", "1"] + more, files=fs, status=1, stdout="")
    if name.startswith("control_") and name != "control_missing":
        case["stderr_re"] = LATE + re.escape(message)
    else:
        case["stderr"] = message
    CASES.append(case)

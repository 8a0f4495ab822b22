"""Vardel --four-letter (the earlier builder's reading) and --seed. A model
made in the mode must be the model the default mode makes of the same text
with the drawn bases written in: the draws are worked out here from the
minimal standard generator, A, T, G, C by quarters."""
import os
import subprocess

PROG = "Vardel"

def made_none(*names):
    """A refused run makes no output file."""
    def check(d, res):
        for name in names:
            assert not os.path.exists(os.path.join(d, name)), name + " was made"
    return check


SEED_MESSAGE = "Wrong random seed: --seed takes a whole number from 1 to 2147483646.\n"


def draws(seed):
    """The bases drawn from a seed, one a call, as the random source gives them."""
    state = seed
    while True:
        state = 16807 * state % 2147483647
        x = state * 4.656612875245797e-10
        yield "A" if x < 0.25 else "T" if x < 0.5 else "G" if x < 0.75 else "C"


def drawn_in(text, seed):
    """The file with every other letter of its sequence lines (those starting
    with A, C, G or T) replaced by a drawn base, in file order, and without
    the lines that start with N (today's mode would read them)."""
    bases = draws(seed)
    out = []
    for line in text.split("\n"):
        if line[:1] in ("N", "n"):
            continue
        if line[:1] in tuple("ACGTacgt"):
            body = line.rstrip("\r")
            line = "".join(c if c in "ACGTacgt" else next(bases) for c in body)
        out.append(line)
    return "\n".join(out)


def default_mode(d, text, extra=()):
    """The model file (and MEME text) of today's mode on the text."""
    path = os.path.join(d, "drawn.fa")
    with open(path, "w") as f:
        f.write(text)
    args = [EXES["Vardel"], "-i", "drawn.fa", "-o", "drawn.bg"] + list(extra)
    res = subprocess.run(args, cwd=d, capture_output=True)
    assert res.returncode == 0, res
    with open(os.path.join(d, "drawn.bg")) as f:
        return f.read()


def same_as_drawn(text, seed, out="m.bg"):
    """The check: the mode's model is today's model of the drawn text."""
    def check(d, res):
        with open(os.path.join(d, out)) as f:
            got = f.read()
        assert got == default_mode(d, drawn_in(text, seed)), got
    return check


def model_on_stdout(text, seed):
    def check(d, res):
        assert res.stdout.decode() == default_mode(d, drawn_in(text, seed)), res.stdout[:300]
    return check


TINY = ">a\nACNGT\n"
MIXED = ">one\nacgtNNNNryACG\n>two\nNNNN\nTTGCAnacg \r\n>three\nGATTACA\n"


def case(name, text, seed=7, extra=()):
    return dict(name=name, args=["--four-letter", "--seed", str(seed), "-i", "s.fa", "-o", "m.bg"]
                + list(extra), files={"s.fa": text}, status=0, stdout="", stderr="",
                check=same_as_drawn(text, seed))


CASES = [
    case("tiny_with_an_n", TINY, seed=1),
    case("lower_case", ">a\nacngt\n", seed=1),
    case("n_line_ignored", ">a\nNNNN\nACGT\n>b\nnAC\nTT\n"),
    case("mixed_letters", MIXED, seed=12345),
    case("seed_largest", MIXED, seed=2147483646),
    # Without -o the model alone goes to standard output.
    dict(name="model_alone_on_stdout", args=["--four-letter", "--seed", "3", "-i", "s.fa"],
         files={"s.fa": MIXED}, status=0, stderr="", check=model_on_stdout(MIXED, 3)),
    dict(name="seed_equals_form", args=["--four-letter", "--seed=3", "-i", "s.fa"],
         files={"s.fa": MIXED}, status=0, stderr="", check=model_on_stdout(MIXED, 3)),
    dict(name="last_seed_wins", args=["--seed", "99", "--four-letter", "--seed", "3", "-i", "s.fa"],
         files={"s.fa": MIXED}, status=0, stderr="", check=model_on_stdout(MIXED, 3)),
    # From the clock: a text without other letters draws nothing.
    dict(name="clock_seed", args=["--four-letter", "-i", "s.fa"], files={"s.fa": ">a\nACGGT\n"},
         status=0, stderr="", check=model_on_stdout(">a\nACGGT\n", 1)),
    dict(name="two_headers", args=["--four-letter", "--seed", "1", "-i", "s.fa", "-o", "m.bg"],
         files={"s.fa": ">a\nACGT\n>b\n>c\nACGT\n"}, status=1,
         stdout="Input not in FASTA format.\n", stderr=">c\n", check=made_none("m.bg")),
    dict(name="sequence_first", args=["--four-letter", "--seed", "1", "-i", "s.fa"],
         files={"s.fa": "acgt\n>a\nACGT\n"}, status=1,
         stdout="Input not in FASTA format.\n", stderr="acgt\n"),
    dict(name="split_sequence", args=["--four-letter", "-i", "s.fa"],
         files={"s.fa": ">a\nACGT\nTTNN\n"}, status=1, stdout="Input not in FASTA format.\n",
         stderr="TTNN\nA sequence spans several lines: Vardel --fasta reads ordinary FASTA.\n"),
    # The header's only line starts with N: no sequence line, so the next
    # header is a second one in a row (the default mode counts the N line).
    dict(name="n_line_then_header", args=["--four-letter", "-i", "s.fa"],
         files={"s.fa": ">a\nNNAC\n>b\nACGT\n"}, status=1,
         stdout="Input not in FASTA format.\n", stderr=">b\n"),
    dict(name="default_mode_takes_n_line", args=["-i", "s.fa", "-o", "m.bg"],
         files={"s.fa": ">a\nNNAC\n>b\nACGT\n"}, status=0, stderr="",
         stdout_re=r"A: 3; C: 3; G: 3; T: 3\nX1 [^\n]*\n"),
    dict(name="no_bases", args=["--four-letter", "-i", "s.fa", "-o", "m.bg"],
         files={"s.fa": "NNNN\n>a\nNNNN\n"}, status=1,
         stdout="No bases in input sequence file.\n", check=made_none("m.bg")),
    # --seed means nothing to the default mode, which draws nothing.
    dict(name="default_mode_with_seed", args=["--seed", "5", "-i", "s.fa", "-o", "m.bg"],
         files={"s.fa": TINY}, status=0, stderr="",
         check=lambda d, res: default_mode(d, TINY) == open(os.path.join(d, "m.bg")).read() or
         (_ for _ in ()).throw(AssertionError("model differs"))),
    # Ordinary FASTA: a record's lines are one sequence line; a record whose
    # first letter is not a base is left out.
    dict(name="fasta_records", args=["--four-letter", "--fasta", "--seed", "9", "-i", "s.fa",
                                     "-o", "m.bg"],
         files={"s.fa": ">a\nAC\nNNG\r\n\n>b\nNNAC\nGT\n>c\ntRy\n"}, status=0, stdout="", stderr="",
         check=same_as_drawn(">a\nACNNG\n>c\ntRy\n", 9)),
    dict(name="fasta_sequence_first", args=["--four-letter", "--fasta", "-i", "s.fa"],
         files={"s.fa": "ACGT\n>a\nAC\n"}, status=1, stdout="Input not in FASTA format.\n",
         stderr="ACGT\n"),
    # The MEME background comes from the same counts.
    dict(name="meme_bg", args=["--four-letter", "--seed", "4", "-i", "s.fa", "-o", "m.bg",
                               "--meme-bg", "m.meme"],
         files={"s.fa": MIXED}, status=0, stdout="", stderr="",
         check=lambda d, res: meme_same(d, MIXED, 4)),
    dict(name="four_letter_takes_no_value", args=["--four-letter=x", "-i", "s.fa"],
         files={"s.fa": TINY}, status=1, stdout="",
         stderr="Unknown option --four-letter: Vardel --help lists the options.\n"),
    dict(name="seed_needs_a_value", args=["-i", "s.fa", "--four-letter", "--seed"],
         files={"s.fa": TINY}, status=1, stdout="", stderr="Option --seed needs a value.\n"),
] + [
    dict(name="seed_refused_" + name, args=["--four-letter", "-i", "s.fa", "-o", "m.bg",
                                            "--seed", value],
         files={"s.fa": TINY}, status=1, stdout="", stderr=SEED_MESSAGE, check=made_none("m.bg"))
    for name, value in [("zero", "0"), ("modulus", "2147483647"), ("negative", "-4"),
                        ("fraction", "1.5"), ("trailing", "12ab"), ("empty", ""),
                        ("huge", "99999999999999999999")]
]


def meme_same(d, text, seed):
    drawn = drawn_in(text, seed)
    path = os.path.join(d, "drawn.fa")
    with open(path, "w") as f:
        f.write(drawn)
    res = subprocess.run([EXES["Vardel"], "-i", "drawn.fa", "-o", "drawn.bg", "--meme-bg",
                          "drawn.meme"], cwd=d, capture_output=True)
    assert res.returncode == 0, res
    for mine, theirs in (("m.meme", "drawn.meme"), ("m.bg", "drawn.bg")):
        with open(os.path.join(d, mine)) as a, open(os.path.join(d, theirs)) as b:
            assert a.read() == b.read(), mine + " differs"


# --regions: each interval is one sequence line, left out when its first
# base is not A, C, G or T; the model is that of a restricted file holding
# the intervals kept, read in the mode from the same seed.
GENOME = ">c1\nACGTNNACGTAC\nNNACGT\n>c2\nNNNNacgt\n"
BED = "c1\t0\t8\nc1\t12\t18\nc2\t2\t8\nc2\t4\t8\nc1\t3\t14\n"
KEPT = ">1\nACGTNNAC\n>4\nacgt\n>5\nTNNACGTACNN\n"


def same_as_kept(d, res):
    with open(os.path.join(d, "kept.fa"), "w") as f:
        f.write(KEPT)
    one = subprocess.run([EXES["Vardel"], "--four-letter", "--seed", "21", "-i", "kept.fa",
                          "-o", "kept.bg"], cwd=d, capture_output=True)
    assert one.returncode == 0, one
    with open(os.path.join(d, "kept.bg")) as a, open(os.path.join(d, "m.bg")) as b:
        assert a.read() == b.read(), "model differs"


CASES += [
    dict(name="regions", args=["--four-letter", "--seed", "21", "-i", "g.fa", "--regions", "r.bed",
                               "-o", "m.bg"],
         files={"g.fa": GENOME, "r.bed": BED}, status=0, stdout="", stderr="", check=same_as_kept),
]

"""Command-line cases of the background builder."""
import functools
import math
import os

PROG = "Vardel"

USAGE = ("Vardel usage:\n"
         "\t-i <input sequence file in restricted FASTA format>\n"
         "\t-o <output background distribution file (default stdout)>\n")


def made_none(*names):
    """A refused or failed run makes no output file (the model is put in
    place only by a completed run)."""
    def check(d, res):
        for name in names:
            assert not os.path.exists(os.path.join(d, name)), name + " was made"
    return check


def expected(lines):
    """Base-count line, chi-square line and model of some sequence lines,
    computed word by word from their definitions."""
    code = {c: i for i, c in enumerate("ACGT")}
    code.update({c: i for i, c in enumerate("acgt")})
    n = {}
    for line in lines:
        fwd = [code.get(c, 4) for c in line]
        rev = [4 if c == 4 else 3 - c for c in reversed(fwd)]
        for strand in (fwd, rev):
            for length in range(1, 5):
                for i in range(len(strand) - length + 1):
                    w = tuple(strand[i:i + length])
                    n[w] = n.get(w, 0) + 1
    get = lambda *w: n.get(tuple(w), 0)

    def log(c, t):
        return math.log((c + 2.5e-8) / t) if t else math.inf

    bg = []
    for k in range(4):
        for ctx in range(4 ** k):
            digits = [(ctx >> (2 * (k - 1 - j))) & 3 for j in range(k)]
            row = [get(*digits, b) for b in range(4)]
            bg += [log(c, sum(row)) for c in row]
    p = [math.exp(bg[b]) for b in range(4)]
    x = [0.0, 0.0, 0.0]

    def add(i, obs, e):
        if e != 0 and not math.isnan(e):
            x[i] += (obs - e) * (obs - e) / e

    for a in range(4):
        for b in range(4):
            add(0, get(a, b), p[b] * get(a))
            for c in range(4):
                add(1, get(a, b, c), p[c] * get(a, b))
                for d in range(4):
                    add(2, get(a, b, c, d), p[d] * get(a, b, c))
    counts = "A: %d; C: %d; G: %d; T: %d\n" % (get(0), get(1), get(2), get(3))
    chi = "X1 %f\tX2 %f\tX3 %f\n" % tuple(x)
    fmt = lambda v: "inf" if v == math.inf else "%f" % v
    model = "".join(" ".join(fmt(v) for v in bg[r:r + 4]) + " \n" for r in range(0, 340, 4))
    return counts + chi, model


FA = ">one\nACGTN\n>two\nacgttgcaAAC\n"
HEAD, MODEL = expected(["ACGTN", "acgttgcaAAC"])
LONG = "ACGTTGCAN" * 5000 + "GGA"   # one line, far longer than any fixed buffer


@functools.cache
def long_expected():
    """expected() of LONG, built only by the case that reads it (it takes a
    fifth of a second, and the table is loaded once per case)."""
    return expected([LONG])


CASES = [
    dict(name="usage", args=[], status=1, stdout="\n", stderr=USAGE),
    dict(name="no_input", args=["-o", "m.bg"], status=1,
         stdout="No input sequence file specified.\n", stderr="", check=made_none("m.bg")),
    # A mistake on the command line is refused, not skipped: an argument that
    # is not an option stops the options, and one left over is refused.
    dict(name="non_option_stops_options", args=["x", "-i", "s.fa"], files={"s.fa": FA},
         status=1, stdout="",
         stderr="Unexpected argument x after the options: every value follows its option.\n"),
    dict(name="unknown_option", args=["-i", "s.fa", "-o", "m.bg", "-q"], files={"s.fa": FA},
         status=1, stdout="", stderr="Unknown option -q: Vardel --help lists the options.\n",
         check=made_none("m.bg"), unchanged=["s.fa"]),
    dict(name="missing_value", args=["-i"], status=1, stdout="",
         stderr="Option -i needs a value.\n"),
    dict(name="long_option_missing_value", args=["-i", "s.fa", "--meme-bg"], files={"s.fa": FA},
         status=1, stdout="", stderr="Option --meme-bg needs a value.\n"),
    dict(name="unknown_long_option", args=["--nosuch=x", "-i", "s.fa"], files={"s.fa": FA},
         status=1, stdout="", stderr="Unknown option --nosuch: Vardel --help lists the options.\n"),
    dict(name="standard_input", args=["-i", "-", "-o", "m.bg"], stdin=FA, status=0, stdout=HEAD,
         stderr="", outputs={"m.bg": MODEL}),
    dict(name="cannot_open_input", args=["-i", "nothere.fa"], status=1, stdout="",
         stderr="Could not open input file!\nnothere.fa: No such file or directory\n"),
    dict(name="cannot_open_output", args=["-i", "s.fa", "-o", "no/such/dir"], files={"s.fa": FA},
         status=1, stdout="", stderr="Could not open output file!\nno/such/dir: No such file or directory\n"),
    dict(name="model_to_file", args=["-i", "s.fa", "-o", "m.bg"], files={"s.fa": FA},
         status=0, stdout=HEAD, stderr="", outputs={"m.bg": MODEL}, unchanged=["s.fa"]),
    dict(name="model_to_stdout", args=["-i", "s.fa"], files={"s.fa": FA},
         status=0, stdout=HEAD + MODEL, stderr=""),
    dict(name="later_option_wins", args=["-i", "none.fa", "-i", "s.fa", "-o", "a.bg", "-o", "b.bg"],
         files={"s.fa": FA, "none.fa": ">x\nTTTT\n"}, status=0, stdout=HEAD,
         outputs={"b.bg": MODEL}, check=made_none("a.bg")),
    # A refused or failed run leaves an old model as it was: wrapped FASTA
    # without --fasta (with the hint on standard error), a missing file.
    dict(name="old_model_kept_wrapped", args=["-i", "s.fa", "-o", "old.bg"],
         files={"s.fa": ">one\nAC\nGT\n", "old.bg": "old model\n"}, status=1,
         stdout="Input not in FASTA format 2.\n", stderr="GT\nA sequence spans several lines: Vardel --fasta reads ordinary FASTA.\n", unchanged=["old.bg"]),
    dict(name="old_model_kept_missing_regions", args=["-i", "s.fa", "--regions", "none.bed", "-o", "old.bg"],
         files={"s.fa": FA, "old.bg": "old model\n"}, status=1, stdout="",
         stderr="Could not open region file!\nnone.bed: No such file or directory\n", unchanged=["old.bg"]),
    # Numbers are the whole argument; a long option may be given by the
    # start of its name (--he: --help and --help-all are one option).
    dict(name="threads_list_refused", args=["-i", "s.fa", "--threads", "2,4"], files={"s.fa": FA}, status=1,
         stdout="", stderr="Wrong number of threads: --threads takes a whole number from 1 to 1024.\n"),
    dict(name="help_by_prefix", args=["-i", "s.fa", "--he"], files={"s.fa": FA}, status=0,
         stdout_re=r"Vardel .*", stderr=""),
    dict(name="ac_record", args=["-i", "s.fa", "-o", "m.bg"], files={"s.fa": ">r\nAC\n"},
         status=0, stdout="A: 1; C: 1; G: 1; T: 1\nX1 8.000000\tX2 2.000000\tX3 0.000000\n"),
    dict(name="acgtn_counts", args=["-i", "s.fa", "-o", "m.bg"], files={"s.fa": ">r\nACGTN\n"},
         status=0, stdout_re=r"A: 2; C: 2; G: 2; T: 2\nX1 [^\n]*\n"),
    dict(name="lower_case_as_upper", args=["-i", "s.fa", "-o", "m.bg"],
         files={"s.fa": ">one\nACGTN\n>two\nACGTTGCAAAC\n"}, status=0, stdout=HEAD,
         outputs={"m.bg": MODEL}),
    dict(name="ignored_lines_and_trailing_header",
         args=["-i", "s.fa", "-o", "m.bg"],
         files={"s.fa": "junk\n>one\n\nxyz\n 12\nACGTN\r\n>two\nU\nacgttgcaAAC\n>three\n"},
         status=0, stdout=HEAD, outputs={"m.bg": MODEL}),
    dict(name="two_headers", args=["-i", "s.fa", "-o", "m.bg"],
         files={"s.fa": ">one\nACGT\n>two\n>three\nACGT\n"}, status=1,
         stdout="Input not in FASTA format 1.\n", stderr=">three\n", check=made_none("m.bg")),
    dict(name="split_sequence", args=["-i", "s.fa"], files={"s.fa": ">one\nACGT\nnnAC\n"},
         status=1, stdout="Input not in FASTA format 2.\n", stderr="nnAC\nA sequence spans several lines: Vardel --fasta reads ordinary FASTA.\n"),
    dict(name="sequence_first", args=["-i", "s.fa"], files={"s.fa": "ACGT\n>one\nACGT\n"},
         status=1, stdout="Input not in FASTA format 2.\n", stderr="ACGT\n"),
    dict(name="long_line_counted_whole", args=["-i", "s.fa", "-o", "m.bg"],
         files={"s.fa": ">long\n" + LONG + "\n"}, status=0, stdout=lambda: long_expected()[0],
         outputs={"m.bg": lambda: long_expected()[1]}),
    # Without a base the model would be all inf, which Tolvex refuses.
    dict(name="empty_input", args=["-i", "s.fa", "-o", "m.bg"], files={"s.fa": ""},
         status=1, stdout="No bases in input sequence file.\n", check=made_none("m.bg")),
    # Ordinary FASTA: wrapped lines, CRLF, a blank line and an empty record
    # give what the same records in restricted form give.
    dict(name="fasta_wrapped", args=["--fasta", "-i", "s.fa", "-o", "m.bg"],
         files={"s.fa": ">one\r\nAC\r\nGTN\r\n>none\n>two\nacgt\ntgca\n\nAAC"},
         status=0, stdout=HEAD, stderr="", outputs={"m.bg": MODEL}),
    dict(name="fasta_sequence_first", args=["--fasta", "-i", "s.fa"],
         files={"s.fa": "ACGT\n>one\nACGT\n"}, status=1,
         stdout="Input not in FASTA format 2.\n", stderr="ACGT\n"),
    # Restricted FASTA stays the default.
    dict(name="wrapped_without_fasta", args=["-i", "s.fa"], files={"s.fa": ">one\nAC\nGTN\n"},
         status=1, stdout="Input not in FASTA format 2.\n", stderr="GTN\nA sequence spans several lines: Vardel --fasta reads ordinary FASTA.\n"),
    dict(name="threads_one", args=["--threads", "1", "-i", "s.fa", "-o", "m.bg"], files={"s.fa": FA},
         status=0, stdout=HEAD, stderr="", outputs={"m.bg": MODEL}),
] + [
    dict(name="threads_refused_" + name, args=["-i", "s.fa", "-o", "m.bg", "--threads", value],
         files={"s.fa": FA}, status=1, stdout="",
         stderr="Wrong number of threads: --threads takes a whole number from 1 to 1024.\n",
         check=made_none("m.bg"))
    for name, value in [("zero", "0"), ("too_many", "1025"), ("fraction", "2.5"),
                        ("trailing", "4x"), ("empty", ""), ("negative", "-3")]
] + [
    dict(name="full_disk", args=["-i", "s.fa", "-o", "/dev/full"], files={"s.fa": FA},
         status=1, stdout=HEAD,
         stderr="Write error: the output could not be written completely.\n"),
]

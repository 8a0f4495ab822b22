"""Hostile inputs for the background builder: each row is what a user may
really hand it (a download, a converted or hand-edited file, a wrong path),
with the outcome it must get."""
import functools
import math
import os
import random

from vardel_cases import FA, HEAD, MODEL, expected, made_none

PROG = "Vardel"

FORMAT2 = "Input not in FASTA format 2.\n"
WRITE_ERROR = "Write error: the output could not be written completely.\n"

# Random bytes from a fixed seed. Line 21 is the first whose text starts
# with a sequence letter or ">": an "A" with no header before it. The echo
# of that line ends at the NUL inside it, so no newline follows.
RANDOM = random.Random(6).randbytes(4096)
RANDOM_ECHO = RANDOM.split(b"\n")[21].split(b"\0")[0]

# Binary after a header, in a line that starts with a base: the bytes other
# than A, C, G, T count as other letters, trailing control characters
# are trimmed.
BINARY_SEQ = b"A" + bytes(b for b in random.Random(7).randbytes(3000) if b not in (0, 10))
BINARY_TEXT = BINARY_SEQ.rstrip(bytes(range(32)) + b"\x7f").decode("latin-1")


@functools.cache
def binary_expected():
    """expected() of BINARY_TEXT, built only by the case that reads it."""
    return expected([BINARY_TEXT])


ONE_HEAD, ONE_MODEL = expected(["ACGTN"])
BIG_HEADER = ">" + "A" * (1 << 20) + "\n" + "ACGTN\n"   # pieces of it would look like sequence

LONG_N = 50 * 1000 * 1000
# With n bases of A, X_k is 2 (N - n'/2)^2 / (n'/2) + 2 n'/2 for the context
# of n' = n - k + 1 bases and its N = n - k successors, that is 2n - 2k - 2
# (the C and G terms add about 1e-8).
LONG_HEAD = ("A: 50000000; C: 0; G: 0; T: 50000000\n"
             "X1 99999996.000000\tX2 99999994.000000\tX3 99999992.000000\n")


def write_long_line(d):
    with open(os.path.join(d, "long.fa"), "w") as f:
        f.write(">long\n" + "A" * LONG_N + "\n")


def check_long_model(d, res):
    """All A on one strand, all T on the other: only the rows of contexts made
    of A alone or T alone have counts; every other row is empty (inf)."""
    n, eps = LONG_N, 2.5e-8
    rows = [[math.log((n + eps) / (2 * n)), math.log(eps / (2 * n)),
             math.log(eps / (2 * n)), math.log((n + eps) / (2 * n))]]
    for k in (1, 2, 3):
        total = n - k
        hit, miss = math.log((total + eps) / total), math.log(eps / total)
        for ctx in range(4 ** k):
            if ctx == 0:
                rows.append([hit, miss, miss, miss])
            elif ctx == 4 ** k - 1:
                rows.append([miss, miss, miss, hit])
            else:
                rows.append([math.inf] * 4)
    fmt = lambda v: "inf" if v == math.inf else "%f" % v
    want = "".join(" ".join(fmt(v) for v in r) + " \n" for r in rows)
    with open(os.path.join(d, "m.bg")) as f:
        assert f.read() == want, "model of the long line differs"


def make_dir(d):
    os.mkdir(os.path.join(d, "dir"))


def hard_link(d):
    os.link(os.path.join(d, "s.fa"), os.path.join(d, "t.fa"))


def check_same_file_untouched(d, res):
    with open(os.path.join(d, "t.fa")) as f:
        assert f.read() == FA, "hard link of the input was changed"


def same_file(name, args, outname):
    return dict(name=name, args=args, files={"s.fa": FA}, status=1, stdout="",
                stderr="Output file %s is the input file!\n" % outname, unchanged=["s.fa"])


NO_BASES = "No bases in input sequence file.\n"


def no_bases(name, text, **kw):
    """An input without a single A, C, G or T: refused (an all-inf model
    would only be refused by Tolvex); the -o and --meme-bg files are left as
    they were (they are replaced only by a complete run)."""
    return dict(name=name, args=["-i", "s.fa", "-o", "m.bg", "--meme-bg", "m.meme"],
                files={"s.fa": text, "m.bg": "old model\n", "m.meme": "old\n"}, status=1,
                stdout=NO_BASES, stderr="", outputs={"m.bg": "old model\n", "m.meme": "old\n"},
                unchanged=["s.fa"], **kw)


CASES = [
    no_bases("empty_file", ""),
    # One line whose first byte is NUL: not a header, not a sequence.
    no_bases("nul_bytes", b"\0" * 4096),
    no_bases("header_only", ">only a header\n"),
    no_bases("other_letters_only", ">n\nNNNNnnnn\n>x\nNRY.\r\n"),
    no_bases("ignored_lines_only", "# comment\n\nxyz\n 1 2 3\n"),
    dict(name="random_binary", args=["-i", "r.bin", "-o", "m.bg"], files={"r.bin": RANDOM},
         status=1, stdout=FORMAT2, stderr=RANDOM_ECHO, check=made_none("m.bg"),
         unchanged=["r.bin"]),
    dict(name="binary_sequence_line", args=["-i", "s.fa", "-o", "m.bg"],
         files={"s.fa": b">bin\n" + BINARY_SEQ + b"\n"}, status=0, stdout=lambda: binary_expected()[0],
         stderr="", outputs={"m.bg": lambda: binary_expected()[1]}),
    dict(name="line_of_50mb", args=["-i", "long.fa", "-o", "m.bg"], setup=write_long_line,
         status=0, stdout=LONG_HEAD, stderr="",
         check=check_long_model),
    dict(name="header_of_1mb", args=["-i", "s.fa", "-o", "m.bg"], files={"s.fa": BIG_HEADER},
         status=0, stdout=ONE_HEAD, stderr="", outputs={"m.bg": ONE_MODEL}),
    dict(name="crlf_line_ends", args=["-i", "s.fa", "-o", "m.bg"],
         files={"s.fa": FA.replace("\n", "\r\n")}, status=0, stdout=HEAD, stderr="",
         outputs={"m.bg": MODEL}, unchanged=["s.fa"]),
    # Lines end at line feeds only: a file with carriage returns alone is one
    # header line, with no sequence in it.
    no_bases("cr_only_line_ends", FA.replace("\n", "\r")),
    # The mark makes the first line neither header nor sequence, so the first
    # sequence line has no header.
    dict(name="utf8_byte_order_mark", args=["-i", "s.fa", "-o", "m.bg"],
         files={"s.fa": b"\xef\xbb\xbf" + FA.encode()}, status=1, stdout=FORMAT2,
         stderr="ACGTN\n", check=made_none("m.bg"), unchanged=["s.fa"]),
    dict(name="lines_of_blanks", args=["-i", "s.fa", "-o", "m.bg"],
         files={"s.fa": "   \n\t\n>one\n \t \nACGTN\n    \n>two\n\n  \nacgttgcaAAC\n \n"},
         status=0, stdout=HEAD, stderr="", outputs={"m.bg": MODEL}),
    dict(name="input_is_directory", args=["-i", "dir", "-o", "m.bg"], setup=make_dir,
         status=1, stdout="", stderr="Could not read input file dir!\n", check=made_none("m.bg")),
    same_file("same_file_in_then_out", ["-i", "s.fa", "-o", "s.fa"], "s.fa"),
    same_file("same_file_out_then_in", ["-o", "s.fa", "-i", "s.fa"], "s.fa"),
    same_file("same_file_other_spelling", ["-i", "./s.fa", "-o", "s.fa"], "s.fa"),
    # An -o replaced by a later one has still been named for writing.
    same_file("same_file_earlier_output", ["-o", "s.fa", "-o", "m.bg", "-i", "s.fa"], "s.fa"),
    dict(same_file("same_file_hard_link", ["-i", "s.fa", "-o", "t.fa"], "t.fa"),
         setup=hard_link, check=check_same_file_untouched),
    # Writing a device to itself destroys nothing: not refused as the same
    # file (it has no base, though).
    dict(name="same_device_in_and_out", args=["-i", "/dev/null", "-o", "/dev/null"],
         status=1, stdout=NO_BASES, stderr=""),
    dict(name="output_to_dev_full", args=["-i", "s.fa", "-o", "/dev/full"], files={"s.fa": FA},
         status=1, stdout=HEAD, stderr=WRITE_ERROR),
]

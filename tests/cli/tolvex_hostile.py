"""Hostile inputs for the motif finder: each row is what a user may really
hand it (a download, a converted or hand-edited file, a wrong path), with the
outcome it must get. Letters other than A, C, G, T become random bases, so
rows with such bytes check only what does not depend on the draw."""
import gzip
import math
import os
import random
import re

from tolvex_cases import (BANNER, EVEN, FA, HAND_ACGT, PLANTED, PROGRESS, TIME_RE, WRITE_ERROR,
                          read, report_fixture, script_args, script_log, to_fasta, with_script)

PROG = "Tolvex"

NO_SEQUENCES = "No sequences in input sequence file.\n"
NO_BG_BASES = "No bases in background sequence file.\n"
FORMAT = "Background frequency file doesn't have right format.\n"


def model_refused(name):
    """The format message, then what -f takes, naming the file given."""
    return FORMAT + "-f takes the model file that Vardel -o writes; %s is not one.\n" % name
EVEN_LINE = "Pm 0.2500\tMinimum match (7/10)\n"


def refused(name, args, files, message, **kw):
    """A run that ends after the banner with the message, files untouched."""
    return dict(name=name, args=args + ["-g", "1"], files=files, status=1, stdout="",
                stderr=BANNER + message, unchanged=list(files), **kw)


def completed(line, more=None):
    """A completed run into out.txt: banner, the threshold line, a report, the time."""
    def check(d, res):
        got = read(d, "out.txt")
        assert got.startswith(BANNER + line), "out.txt starts %r" % got[:len(BANNER) + 60]
        assert re.search(TIME_RE + r"\Z", got), "no time line at the end"
        if more:
            more(got)
    return check




def line_text(line):
    """A line as the reader takes it: up to its NUL, trailing control
    characters trimmed."""
    return line.split(b"\0")[0].rstrip(bytes(range(32)) + b"\x7f")


def first_tab_or_digit(data):
    """The number of the first line that is not a header and holds a tab or
    a digit."""
    for n, line in enumerate(data.split(b"\n"), 1):
        text = line_text(line)
        if not text.startswith(b">") and re.search(rb"[\t0-9]", text):
            return n
    raise AssertionError("no such line")


def not_fasta(what, name, line):
    return "%s sequence file %s line %d holds a tab or a digit: not a FASTA sequence.\n" % (what, name, line)


# Random bytes from a fixed seed: no line of them starts with ">", so the
# input holds no header; it is refused at its first line with a tab or a
# digit.
RANDOM = random.Random(6).randbytes(4096)
assert not any(line.startswith(b">") for line in RANDOM.split(b"\n"))

# The same kind of bytes as the one sequence line of a record, without tabs
# and digits: its length is what is left after the trim at the end of the
# line (a NUL ends it first).
BINARY_WITH_DIGITS = bytes(b for b in random.Random(7).randbytes(3000) if b != 10)
BINARY_LINE = bytes(b for b in BINARY_WITH_DIGITS if b != 9 and not 48 <= b <= 57)
BINARY_LEN = len(line_text(BINARY_LINE))

BED = "chr1\t1000\t1200\tpeak1\t87\nchr2\t5000\t5150\tpeak2\t65\n"
GFF = ("##gff-version 3\nchrI\tSGD\tgene\t335\t649\t.\t+\t.\tID=YAL069W\n"
       "##FASTA\n>chrI\nCCACACCACACCCACACACCCACACACCACACCACACACC\n")


def site_lens(want):
    """Every site line names a record of `want` and gives its length; there
    is at least one."""
    def check(text):
        sites = re.findall(r"^(>[^\t\n]*)\tLen (\d+)\tSite #\d+\t[fr] \d+\n", text, re.M)
        assert sites, "no site line"
        for name, n in sites:
            assert want.get(name) == int(n), "site of %s with Len %s" % (name, n)
    return check


# A 50 MB line of one record after five short ones. Only the five are seeds
# and confirm (-t 5 -c 5): seed enumeration compares every pair of top
# windows, so the long record must not be one of them. Its bases (all A, so
# T on the other strand) still decide the background.
LONG_N = 50 * 1000 * 1000


def write_long(d):
    with open(os.path.join(d, "long.fa"), "w") as f:
        f.write(FA + ">long\n" + "A" * LONG_N + "\n")
    with open(os.path.join(d, "longbg.fa"), "w") as f:
        f.write(">long\n" + "A" * LONG_N + "\n")


def threshold_line(counts, width=10):
    """The threshold line of order-0 counts, worked out from its definition."""
    total = sum(counts)
    pm = sum(math.exp(math.log((c + 2.5e-8) / total)) ** 2 for c in counts)
    t = math.ceil(width * pm + 3 * (width * pm * (1 - pm)) ** 0.5)
    return "Pm %.4f\tMinimum match (%d/%d)\n" % (pm, t, width)


def strand_counts(text):
    """Order-0 counts of both strands of an ACGT text."""
    a, c, g, t = (text.count(x) for x in "ACGT")
    return [a + t, c + g, g + c, t + a]


FA_BASES = "".join(line for line in FA.split("\n") if not line.startswith(">"))


def long_counts():
    """The counts of the long record: half a second to take, so taken by the
    checks of its cases, not each time the table is loaded."""
    return strand_counts("A" * LONG_N)


def long_line(d, res):
    """completed() with the threshold line of FA and the long record."""
    both = [x + y for x, y in zip(strand_counts(FA_BASES), long_counts())]
    completed(threshold_line(both))(d, res)


def long_bg_line(d, res):
    """completed() with the threshold line of the long record alone."""
    completed(threshold_line(long_counts()))(d, res)


BIG_NAME = ">" + "n" * (1 << 20)

# Blanks are characters of the line (they become random bases); a tab at
# the end of a line is trimmed; lines before the first header are dropped.
BLANKS = ">one\n   \nACGTACGT\n\t\t\n>two\n  \t\nACGTACGT\n"


def make_dir(d):
    os.mkdir(os.path.join(d, "dir"))


def hard_link(d):
    os.link(os.path.join(d, "s.fa"), os.path.join(d, "t.fa"))


def same_file(name, args, outname, files=None, **kw):
    files = files or {"s.fa": FA}
    return dict(name=name, args=args, files=files, status=1, stdout="",
                stderr="Output file %s is an input file.\n" % outname, unchanged=list(files), **kw)


def model_numbers(n):
    """The first n numbers of the even model, as the builder lays them out."""
    nums = EVEN.split()
    extra = ["-1.000000"] * max(0, n - len(nums))
    cells = (nums + extra)[:n]
    return "".join(v + (" \n" if i % 4 == 3 else " ") for i, v in enumerate(cells))


def model_with(row, values):
    """The even model with one row (0-based line) replaced by the texts."""
    lines = EVEN.split("\n")
    lines[row] = " ".join(values) + " "
    return "\n".join(lines)


def files_of(d, *names):
    return {n: read(d, n) for n in names}


CASES = [
    refused("empty_file", ["-i", "s.fa"], {"s.fa": ""}, NO_SEQUENCES),
    refused("empty_background", ["-i", "in.fa", "-b", "bg.fa"], {"in.fa": FA, "bg.fa": ""}, NO_BG_BASES),
    refused("empty_model", ["-i", "in.fa", "-f", "m.bg"], {"in.fa": FA, "m.bg": ""}, model_refused("m.bg")),
    # One line whose first byte is NUL: its text ends there, so it is empty.
    refused("nul_bytes", ["-i", "s.fa"], {"s.fa": b"\0" * 4096}, NO_SEQUENCES),
    refused("nul_bytes_background", ["-i", "in.fa", "-b", "bg.fa"], {"in.fa": FA, "bg.fa": b"\0" * 4096},
            NO_BG_BASES),
    refused("random_binary", ["-i", "r.bin"], {"r.bin": RANDOM},
            not_fasta("Input", "r.bin", first_tab_or_digit(RANDOM))),
    # A BED or GFF file is no FASTA file: its letters would become random
    # bases (a background, with -b). Refused at the first such line.
    refused("bed_as_input", ["-i", "p.bed"], {"p.bed": BED}, not_fasta("Input", "p.bed", 1)),
    refused("bed_as_background", ["-i", "in.fa", "-b", "p.bed"], {"in.fa": FA, "p.bed": BED},
            not_fasta("Background", "p.bed", 1)),
    refused("gff_as_background", ["-i", "in.fa", "-b", "g.gff"], {"in.fa": FA, "g.gff": GFF},
            not_fasta("Background", "g.gff", 1)),
    refused("digit_in_a_sequence_line", ["-i", "s.fa"], {"s.fa": FA.replace("\n", "\n\n", 3) + "ACGT 10\n"},
            not_fasta("Input", "s.fa", FA.count("\n") + 4)),
    dict(name="bed_as_background_job_mode", args=["-l", "0", "-y", "3", "-i", "in.fa", "-b", "p.bed", "-o", "out.txt", "-g", "1"],
         files={"in.fa": FA, "p.bed": BED}, setup=with_script, status=7, stdout="", stderr="",
         check=script_log(script_args("3"), out=re.escape(BANNER + not_fasta("Background", "p.bed", 1)) + r".*")),
    refused("random_binary_model", ["-i", "in.fa", "-f", "r.bin"], {"in.fa": FA, "r.bin": RANDOM}, model_refused("r.bin")),
    # Binary as the sequence line of a record: every byte is a base.
    dict(name="binary_sequence_line", args=["-i", "s.fa", "-f", "m.bg", "-w", "4", "-o", "out.txt", "-g", "1"],
         files={"s.fa": b">bin\n" + BINARY_LINE + b"\n", "m.bg": EVEN}, status=0, stdout="", stderr="",
         unchanged=["s.fa"], check=completed("Pm 0.2500\tMinimum match (4/4)\n", site_lens({">bin": BINARY_LEN}))),
    refused("binary_sequence_line_with_tabs_and_digits", ["-i", "s.fa"],
            {"s.fa": b">bin\n" + BINARY_WITH_DIGITS + b"\n"}, not_fasta("Input", "s.fa", 2)),
    # Read whole (not in pieces of 16382), and counted into the background.
    dict(name="line_of_50mb", args=["-i", "long.fa", "-t", "5", "-c", "5", "-w", "10", "-s", "2", "-r", "1",
                                    "-o", "out.txt", "-g", "1"],
         setup=write_long, status=0, stdout="", stderr="", check=long_line),
    dict(name="line_of_50mb_background", args=["-i", "in.fa", "-b", "longbg.fa", "-o", "out.txt", "-g", "1"],
         files={"in.fa": FA}, setup=write_long, status=0, stdout="", stderr="", check=long_bg_line),
    # The header is one line, whole, and the site lines carry it.
    dict(name="header_of_1mb", args=["-i", "s.fa", "-w", "4", "-o", "out.txt"],
         files={"s.fa": BIG_NAME + "\nACGT\n"}, status=0, stdout=PROGRESS, stderr="",
         check=lambda d, res: assertEqual(re.sub(TIME_RE + r"\Z", "Total time <t>.\n", read(d, "out.txt")),
                                          HAND_ACGT.replace(">s\t", BIG_NAME + "\t"))),
    # Bytes 128..255 at the end of a header are text (UTF-8), not trimmed:
    # the site lines carry the whole name.
    dict(name="utf8_name_kept", args=["-i", "s.fa", "-w", "4", "-o", "out.txt"],
         files={"s.fa": ">caf\u00e9\r\nACGT\r\n"}, status=0, stdout=PROGRESS, stderr="",
         check=lambda d, res: assertEqual(re.sub(TIME_RE + r"\Z", "Total time <t>.\n", read(d, "out.txt")),
                                          HAND_ACGT.replace(">s\t", ">caf\u00e9\t"))),
    dict(name="crlf_line_ends", args=["-i", "in.fa", "-o", "out.txt"],
         files={"in.fa": to_fasta(PLANTED).replace("\n", "\r\n")}, status=0, stdout=PROGRESS, stderr="",
         unchanged=["in.fa"], check=report_fixture("planted_default.txt")),
    # Lines end at line feeds only: carriage returns alone make the file one
    # header line, with no sequence after it.
    refused("cr_only_line_ends", ["-i", "s.fa"], {"s.fa": FA.replace("\n", "\r")}, NO_SEQUENCES),
    # The mark would make the first header text before a header, and the
    # first record would be dropped without a word.
    refused("utf8_byte_order_mark", ["-i", "s.fa"], {"s.fa": b"\xef\xbb\xbf" + FA.encode()},
            "Input sequence file s.fa begins with a byte-order mark.\n"),
    refused("utf8_byte_order_mark_background", ["-i", "in.fa", "-b", "bg.fa"],
            {"in.fa": FA, "bg.fa": b"\xef\xbb\xbf" + FA.encode()},
            "Background sequence file bg.fa begins with a byte-order mark.\n"),
    dict(name="lines_of_blanks", args=["-i", "s.fa", "-f", "m.bg", "-w", "4", "-o", "out.txt", "-g", "1"],
         files={"s.fa": "   \n \t\n" + BLANKS, "m.bg": EVEN}, status=0, stdout="", stderr="",
         check=completed("Pm 0.2500\tMinimum match (4/4)\n", site_lens({">one": 11, ">two": 10}))),
    refused("lines_of_blanks_only", ["-i", "s.fa"], {"s.fa": "   \n\t\t\n \n"}, NO_SEQUENCES),
    # Read errors name the file; a model that cannot be read is not a model.
    dict(name="input_is_directory", args=["-i", "dir", "-g", "1"], setup=make_dir, status=1, stdout="",
         stderr=BANNER + "Can't read input sequence file dir.\n"),
    dict(name="background_is_directory", args=["-i", "in.fa", "-b", "dir", "-g", "1"], files={"in.fa": FA},
         setup=make_dir, status=1, stdout="", stderr=BANNER + "Can't read background sequence file dir.\n"),
    dict(name="model_is_directory", args=["-i", "in.fa", "-f", "dir", "-g", "1"], files={"in.fa": FA},
         setup=make_dir, status=1, stdout="", stderr=BANNER + model_refused("dir")),
    # An output that is one of the inputs is refused before anything is
    # written, in either order, however it is named; the file stays as it was.
    same_file("same_file_in_then_out", ["-i", "s.fa", "-o", "s.fa"], "s.fa"),
    same_file("same_file_out_then_in", ["-o", "s.fa", "-i", "s.fa"], "s.fa"),
    same_file("same_file_other_spelling", ["-i", "./s.fa", "-o", "s.fa"], "s.fa"),
    same_file("same_file_background", ["-i", "in.fa", "-o", "bg.fa", "-b", "bg.fa"], "bg.fa",
              files={"in.fa": FA, "bg.fa": FA}),
    same_file("same_file_model", ["-f", "m.bg", "-i", "in.fa", "-o", "m.bg"], "m.bg",
              files={"in.fa": FA, "m.bg": EVEN}),
    dict(same_file("same_file_hard_link", ["-i", "s.fa", "-o", "t.fa"], "t.fa"), setup=hard_link,
         check=lambda d, res: assertEqual(read(d, "t.fa"), FA)),
    # An -o replaced by a later one has still been named for writing.
    same_file("same_file_earlier_output", ["-o", "s.fa", "-o", "out.txt", "-i", "s.fa"], "s.fa"),
    # Found by fuzzing: the second of two outputs naming the input was emptied.
    same_file("same_file_named_twice_for_output", ["-o", "s.fa", "-o", "s.fa", "-i", "s.fa"], "s.fa"),
    # The extra outputs are outputs too; a gzip input is found by its file.
    same_file("same_file_meme_output", ["--meme", "s.fa", "-i", "s.fa"], "s.fa"),
    same_file("same_file_sites_output", ["-i", "in.fa", "-b", "s.fa", "--sites", "s.fa"], "s.fa",
              files={"in.fa": FA, "s.fa": FA}),
    same_file("same_file_html_output", ["-i", "s.fa", "--html", "s.fa"], "s.fa"),
    same_file("same_file_gzip_input", ["-i", "s.fa.gz", "-o", "s.fa.gz"], "s.fa.gz",
              files={"s.fa.gz": gzip.compress(FA.encode(), mtime=0)}),
    # Job mode: the clashing output does not carry the message; standard
    # error does, and the script runs as after every error.
    dict(same_file("same_file_job_mode", ["-l", "0", "-y", "5", "-o", "s.fa", "-i", "s.fa"], "s.fa"),
         setup=with_script, status=7, check=script_log(script_args("5"))),
    # ... while an earlier output that is not an input gets it.
    dict(name="same_file_job_mode_earlier_output", args=["-l", "0", "-o", "out.txt", "-i", "s.fa", "-o", "s.fa"],
         files={"s.fa": FA, "out.txt": "old report\n"}, setup=with_script, status=7, stdout="", stderr="",
         unchanged=["s.fa"], check=script_log(script_args(""), out=r"Output file s\.fa is an input file\.\n")),
    # Outside a clash too a refused run leaves the -o file as it was: no
    # report is lost to a mistyped option.
    dict(name="output_kept_on_refusal", args=["-o", "out.txt", "-i", "in.fa", "-w", "99"],
         files={"in.fa": FA, "out.txt": "old report\n"}, status=1, stdout="",
         stderr="Wrong motif width input.\n-w takes a whole number from 4 to 25, a list such as 8,12,16 or a range such as 8-20 or 8-20:2; got 99.\n",
         outputs={"out.txt": "old report\n"}, unchanged=["in.fa"]),
    dict(name="output_kept_without_input", args=["-o", "out.txt", "-w", "8"], files={"out.txt": "old report\n"},
         status=1, stdout="", stderr="No input sequence file specified.\n", outputs={"out.txt": "old report\n"}),
    # Writing a device to itself destroys nothing: not refused.
    dict(name="same_device_in_and_out", args=["-i", "/dev/null", "-o", "/dev/null", "-g", "1"], status=1,
         stdout="", stderr=NO_SEQUENCES),
    dict(name="output_to_dev_full", args=["-i", "in.fa", "-o", "/dev/full", "-g", "1"], files={"in.fa": FA},
         status=1, stdout="", stderr=WRITE_ERROR),
    # Model files: all 340 numbers are needed, text after them is not read.
    refused("model_of_339_numbers", ["-i", "in.fa", "-f", "m.bg"], {"in.fa": FA, "m.bg": model_numbers(339)},
            model_refused("m.bg")),
    dict(name="model_of_340_numbers", args=["-i", "in.fa", "-f", "m.bg", "-o", "out.txt", "-g", "1"],
         files={"in.fa": FA, "m.bg": model_numbers(340)}, status=0, stdout="", stderr="",
         check=completed(EVEN_LINE)),
    dict(name="model_of_341_numbers", args=["-i", "in.fa", "-f", "m.bg", "-o", "out.txt", "-g", "1"],
         files={"in.fa": FA, "m.bg": model_numbers(341)}, status=0, stdout="", stderr="",
         check=completed(EVEN_LINE)),
]

# Order-0 cells that make Pm not a finite number, 0 or above 1 stop the run
# before the threshold line; so does a cell that is not a number, or minus
# infinity (a probability of 0), or a finite cell beyond +-700, anywhere: it
# would make the scores it reaches not numbers or infinite.
for n, (row, values) in enumerate([
        (0, ["inf", "-1.386294", "-1.386294", "-1.386294"]),
        (0, ["nan", "-1.386294", "-1.386294", "-1.386294"]),
        (0, ["1e999", "-1.386294", "-1.386294", "-1.386294"]),
        (0, ["-inf", "-1.386294", "-1.386294", "-1.386294"]),
        (0, ["-1e999", "-1.386294", "-1.386294", "-1.386294"]),
        (40, ["nan", "nan", "nan", "nan"]),
        (84, ["-1.386294", "-1.386294", "-inf", "-1.386294"]),
        (84, ["-1e308", "-1.386294", "-1.386294", "-1.386294"]),    # "Score inf" for every motif
        (0, ["5.69", "-1.386294", "-1.386294", "-1.386294"]),       # "Pm 87553.2222" and no more
        (0, ["-400", "-400", "-400", "-400"])]):                    # Pm 0
    CASES.append(refused("model_value_refused_%d" % n, ["-i", "in.fa", "-f", "m.bg"],
                         {"in.fa": FA, "m.bg": model_with(row, values)}, model_refused("m.bg")))
# Every cell -1000: "Pm 0.0000<TAB>Minimum match (0/10)" before.
CASES.append(refused("model_all_cells_minus_1000", ["-i", "in.fa", "-f", "m.bg"],
                     {"in.fa": FA, "m.bg": "-1000 -1000 -1000 -1000 \n" * 85}, model_refused("m.bg")))

# Plus infinity is the builder's cell of a row without counts; underflow
# reads as 0. Such models are used.
for n, (row, values) in enumerate([
        (40, ["inf", "inf", "inf", "inf"]),
        (84, ["1e999", "-1.386294", "-1.386294", "-1.386294"]),
        (0, ["-1.386294", "-1.386294", "-1.386294", "-1.3862940000000000000000000000000000001e0"]),
        (3, ["1e-999", "-1.386294", "-1.386294", "-1.386294"]),
        (84, ["-699.9", "-0.000000", "-699.9", "-699.9"])]):
    CASES.append(dict(name="model_value_used_%d" % n, args=["-i", "in.fa", "-f", "m.bg", "-o", "out.txt", "-g", "1"],
                      files={"in.fa": FA, "m.bg": model_with(row, values)}, status=0, stdout="", stderr="",
                      check=completed(EVEN_LINE)))

# Six-decimal logarithms of (1 - 3e-7, 1e-7, 1e-7, 1e-7) make Pm a little
# over 1: taken as 1.
CASES.append(dict(name="model_pm_rounded_over_one", args=["-i", "in.fa", "-f", "m.bg", "-o", "out.txt", "-g", "1"],
                  files={"in.fa": FA, "m.bg": model_with(0, ["-0.000000"] + ["-16.118096"] * 3)}, status=0,
                  stdout="", stderr="", check=completed("Pm 1.0000\tMinimum match (10/10)\n")))


def assertEqual(a, b):
    assert a == b, "%r != %r" % (a[:200], b[:200])

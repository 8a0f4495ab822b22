"""Command-line cases of the motif finder."""
import math
import os
import re
import stat

PROG = "Tolvex"

USAGE = ("Tolvexmodule usage:\n"
         "\t-i <input sequences>\n"
         "\t-w <motif width (default 10)>\n"
         "\t-t <number of top sequences to look for candidate motifs (default 5)>\n"
         "\t-c <number of top sequences to confirm candidate motifs (default whole dataset)>\n"
         "\t-e <expectd bases per motif site in the top sequences (don't specify if unknown)>\n"
         "\t-f <background frequency file (default yeast genome intergenic region)>\n"
         "\t-b <background sequence file (default input sequences)>\n"
         "\t-s <number of candidate motifs to scan and refine (default 30)>\n"
         "\t-r <number of top motifs to report at the end (default 5)>\n"
         "\t-n <number of refinement iterations (default 10)>\n"
         "\t-o <output file (default stdout)>\n"
         "\t-g 1 <if you don't want to see messages during the run>\n")

BANNER = ("*************************************** \n"
          "*                                     * \n"
          "*         Tolvex Search Result        * \n"
          "*                                     * \n"
          "*************************************** \n\n")

PROGRESS = ("Read input.\nFind candidate motifs.\nScan all inputs using candidate motifs.\n"
            "Refine candidate motifs.\nPrint results.\n")
TIME_RE = r"Total time \d+:\d+:\d+\.\n"
CLOSING_RE = r"\nThanks for using Tolvex\. \nFor questions, please contact .+ at .+\.\n"
WRITE_ERROR = "Write error: the output could not be written completely.\n"
NO_SCRIPT = "Can't start the notification script ./Tolvexmail.pl.\n"

# A small input: five sequences of 40 bases (no letter to replace).
FA = "".join(">s%d\n%s\n" % (i, "".join("ACGT"[(i * 7 + j * j * 3 + j // 5) % 4] for j in range(40)))
             for i in range(5))

# The notification script: records how it was started, exits 7.
SCRIPT = ("#!/bin/sh\n"
          "{ echo \"argc=$#\"; for a in \"$@\"; do echo \"arg=[$a]\"; done; } > mail.log\n"
          "exit 7\n")


def with_script(d):
    path = os.path.join(d, "Tolvexmail.pl")
    with open(path, "w") as f:
        f.write(SCRIPT)
    os.chmod(path, stat.S_IRWXU)


def read(d, name):
    with open(os.path.join(d, name)) as f:
        return f.read()


def model(p, rest=0.25):
    """A model file: order-0 row p, every other row `rest` each."""
    rows = [p] + [[rest] * 4] * 84
    return "".join("".join("%f " % math.log(x) for x in row) + "\n" for row in rows)


EVEN = model([0.25] * 4)
GC = model([0.2, 0.3, 0.3, 0.2])


def out_starts(text):
    def check(d, res):
        got = read(d, "out.txt")
        assert got.startswith(text), "out.txt starts %r" % got[:len(text) + 40]
    return check


def script_args(*args):
    return "argc=%d\n" % len(args) + "".join("arg=[%s]\n" % a for a in args)


def script_log(want, out=None, absent=()):
    def check(d, res):
        assert read(d, "mail.log") == want, "mail.log: %r" % read(d, "mail.log")
        if out is not None:
            got = read(d, "out.txt")
            assert re.fullmatch(out, got, re.S), "out.txt: %r" % got
        for name in absent:
            assert not os.path.exists(os.path.join(d, name)), name + " exists"
    return check


def no_file(*names):
    def check(d, res):
        for name in names:
            assert not os.path.exists(os.path.join(d, name)), name + " exists"
    return check



CASES = [
    dict(name="usage", args=[], status=1, stdout="", stderr=USAGE + "\n"),
]

# Refused option values: each message on standard error, then the line that
# says what the option takes and what it got (quoted as a shell reads it
# back), exit 1, nothing on standard output. A number is the whole argument:
# 8.5 is not 8, 12,15,19 is not 12.
NOFILE = ": No such file or directory"
REFUSED = [
    ("w", ["3", "26", "", "abc", "-5", "=8", "3-30", "8,,9", "20-8", "8.5", "12ab", " 9", "8-20:0", "8,"], "Wrong motif width input.",
     "-w takes a whole number from 4 to 25, a list such as 8,12,16 or a range such as 8-20 or 8-20:2; got %s."),
    ("t", ["0", "101", "x", "5x"], "Wrong top sequences.", "-t takes a whole number from 1 to 100; got %s."),
    ("c", ["0", "-1", "q", "4294967300"], "Wrong confirm sequences.", "-c takes a whole number from 1 up; got %s."),
    ("e", ["99.99", "6000.5", "nan", "inf", "abc", "", "50", "2500abc"], "Wrong expected bases/site.",
     "-e takes a number from 100 to 6000; got %s."),
    ("s", ["0", "101"], "Wrong top motif candidates.", "-s takes a whole number from 1 to 100; got %s."),
    ("r", ["0", "31", "2.0"], "Wrong top final motifs to report.", "-r takes a whole number from 1 to 30; got %s."),
    ("n", ["0", "101"], "Wrong top motif candidates.", "-n takes a whole number from 1 to 100; got %s."),
    ("g", ["2", "-1", "x", "1,"], "Wrong background run.", "-g takes 0 or 1; got %s."),
    ("l", ["2", "x"], "Wrong input: local -l.", "-l takes 0 or 1; got %s."),
    ("y", ["50", "-1", "abc", "1234", "", "0001"], "Wrong input: jobID -y.",
     "-y takes a job number from 0 to 49 of at most 3 characters; got %s."),
    ("f", ["nofile.txt"], "Can't open background frequency file.", "%s" + NOFILE),
    ("b", ["nofile.fa"], "Can't open background sequence file.", "%s" + NOFILE),
    ("o", ["nodir/out.txt"], "Can't open output file.", "%s" + NOFILE),
    ("i", ["nofile.fa"], "Can't open input sequence file.", "%s" + NOFILE),
]


def quoted(value):
    """The value as the messages show it: bare, or in single quotes."""
    return value if value and re.fullmatch(r"[A-Za-z0-9_\-.,/:=+@%]+", value) else "'%s'" % value


for letter, values, message, detail in REFUSED:
    for n, value in enumerate(values):
        CASES.append(dict(name="refused_%s_%d" % (letter, n), args=["-i", "in.fa", "-" + letter, value],
                          files={"in.fa": FA}, status=1, stdout="",
                          stderr=message + "\n" + detail % quoted(value) + "\n"))

CASES += [
    # Each option is acted on when met: the width is refused before the
    # missing file is looked at, and the other way round.
    dict(name="refused_in_order_width_first", args=["-w", "3", "-i", "nofile.fa"], status=1,
         stdout="", stderr="Wrong motif width input.\n-w takes a whole number from 4 to 25, a list such as 8,12,16 or a range such as 8-20 or 8-20:2; got 3.\n"),
    dict(name="refused_in_order_file_first", args=["-i", "nofile.fa", "-w", "3"], status=1,
         stdout="", stderr="Can't open input sequence file.\nnofile.fa" + NOFILE + "\n"),
    dict(name="no_input_option", args=["-w", "8"], status=1, stdout="",
         stderr="No input sequence file specified.\n"),
    # A mistake on the command line is refused with one line, exit 1: an
    # unknown option, a missing value, an argument left after the options
    # (the options stop at the first argument that is not one, and at "--").
    dict(name="unknown_option_no_usage", args=["-W"], status=1, stdout="",
         stderr="Unknown option -W: Tolvex --help lists the options.\n"),
    # A refused run leaves the report it would have replaced as it was.
    dict(name="unknown_option_refused_in_order", args=["-i", "in.fa", "-o", "out.txt", "-W", "8"],
         files={"in.fa": FA, "out.txt": "old report\n"}, status=1, stdout="",
         stderr="Unknown option -W: Tolvex --help lists the options.\n", outputs={"out.txt": "old report\n"}),
    # A byte of 128 and above is named as the option wherever it stands in
    # its argument, not by the argument before it or the program's name.
    dict(name="unknown_high_byte_first", args=[b"-\xc3\xa9"], status=1, stdout="",
         stderr=b"Unknown option -\xc3: Tolvex --help lists the options.\n"),
    dict(name="unknown_high_byte_after_option", args=["-i", "in.fa", b"-\xc3\xa9"], files={"in.fa": FA},
         status=1, stdout="", stderr=b"Unknown option -\xc3: Tolvex --help lists the options.\n"),
    dict(name="unknown_high_byte_last", args=["-i", "in.fa", b"-\xa9"], files={"in.fa": FA},
         status=1, stdout="", stderr=b"Unknown option -\xa9: Tolvex --help lists the options.\n"),
    # A long option given by the start of its name: taken when one option
    # starts so, else the candidates are listed.
    dict(name="long_option_prefix_taken", args=["--vers"], status=0, stdout_re=r"Tolvex \S+\n", stderr=""),
    dict(name="long_option_prefix_ambiguous", args=["-i", "in.fa", "--sit", "s.tsv"], files={"in.fa": FA},
         status=1, stdout="", stderr="Unknown option --sit: Tolvex --help lists the options.\n"
         "--sit is the start of more than one option: --sites, --sites-bed.\n"),
    dict(name="missing_value_ignored", args=["-w", "8", "-i"], status=1, stdout="",
         stderr="Option -i needs a value.\n"),
    # Arguments starting with "--" are long options, not clusters of short
    # ones: --w8 does not set the width.
    dict(name="double_dash_word_is_a_long_option", args=["--w8", "-i", "in.fa", "-o", "out.txt", "-g", "1"],
         files={"in.fa": FA}, status=1, stdout="",
         stderr="Unknown option --w8: Tolvex --help lists the options.\n"),
    dict(name="non_option_stops_options", args=["input", "-i", "in.fa"], files={"in.fa": FA},
         status=1, stdout="",
         stderr="Unexpected argument input after the options: every value follows its option.\n"),
    dict(name="second_input_file_refused", args=["-i", "in.fa", "b.fa", "-w", "16"],
         files={"in.fa": FA, "b.fa": FA}, status=1, stdout="",
         stderr="Unexpected argument b.fa after the options: every value follows its option.\n"),
    dict(name="options_after_double_dash_ignored", args=["-i", "in.fa", "-o", "out.txt", "--", "-w", "3"],
         files={"in.fa": FA}, status=1, stdout="",
         stderr="Unexpected argument -w after the options: every value follows its option.\n",
         check=no_file("out.txt")),
    dict(name="standard_input", args=["-i", "-", "-o", "out.txt", "-g", "1"], stdin=FA,
         status=0, stdout="", stderr="", check=out_starts(BANNER + "Pm 0.2500\tMinimum match (7/10)\n")),
    dict(name="no_sequences", args=["-i", "in.fa"], files={"in.fa": ">a\n>b\n"}, status=1,
         stdout="Read input.\n", stderr=BANNER + "No sequences in input sequence file.\n"),
    dict(name="no_sequences_without_header", args=["-i", "in.fa"],
         files={"in.fa": "ACGTACGTACGT\nACGT\n"}, status=1, stdout="Read input.\n",
         stderr=BANNER + "No sequences in input sequence file.\n"),
    dict(name="no_background_bases", args=["-i", "in.fa", "-b", "bg.fa", "-g", "1"],
         files={"in.fa": FA, "bg.fa": ">a\n\n>b\n"}, status=1, stdout="",
         stderr=BANNER + "No bases in background sequence file.\n"),
    dict(name="model_file_format", args=["-i", "in.fa", "-f", "m.txt", "-g", "1"],
         files={"in.fa": FA, "m.txt": "A: 1; C: 2\n" + EVEN}, status=1, stdout="",
         stderr=BANNER + "Background frequency file doesn't have right format.\n"
         "-f takes the model file that Vardel -o writes; m.txt is not one.\n"),
    # Pm 4 has no threshold; nothing of the threshold line is written.
    dict(name="model_file_meaningless_threshold", args=["-i", "in.fa", "-f", "m.txt", "-g", "1"],
         files={"in.fa": FA, "m.txt": model([1, 1, 1, 1])}, status=1, stdout="",
         stderr=BANNER + "Background frequency file doesn't have right format.\n"
         "-f takes the model file that Vardel -o writes; m.txt is not one.\n"),
    dict(name="read_error_names_file", args=["-i", ".", "-g", "1"], status=1, stdout="",
         stderr=BANNER + "Can't read input sequence file ..\n"),
    dict(name="write_error", args=["-i", "in.fa", "-o", "/dev/full", "-g", "1"],
         files={"in.fa": FA}, status=1, stdout="", stderr=WRITE_ERROR),
    dict(name="write_error_job_mode", args=["-l", "0", "-i", "in.fa", "-o", "/dev/full", "-g", "1"],
         files={"in.fa": FA}, setup=with_script, status=1, stdout="", stderr=WRITE_ERROR,
         check=no_file("mail.log")),
]

# -o - puts the report on standard output and the progress messages on
# standard error: "Tolvex ... -o - > report.txt" keeps the report alone. The
# report is the one -o FILE writes.
def same_as_file(args):
    def check(d, res):
        import subprocess
        r = subprocess.run([EXES["Tolvex"]] + args + ["-o", "file.txt"], cwd=d, capture_output=True, timeout=120)
        assert r.returncode == 0 and r.stdout == PROGRESS.encode(), r.stderr
        strip = lambda b: re.sub(rb"Total time \d+:\d+:\d+\.\n", b"", b)
        with open(os.path.join(d, "file.txt"), "rb") as f:
            assert strip(f.read()) == strip(res.stdout), "-o - differs from -o file.txt"
    return check


CASES += [
    dict(name="report_to_standard_output", args=["-i", "in.fa", "--seed", "3", "-o", "-"], files={"in.fa": FA},
         status=0, stderr=PROGRESS, stdout_re=re.escape(BANNER) + r"Pm 0\.2500\tMinimum match \(7/10\)\n.*"
         + TIME_RE, check=same_as_file(["-i", "in.fa", "--seed", "3"]), unchanged=["in.fa"]),
    dict(name="report_to_standard_output_quiet", args=["-i", "in.fa", "-g", "1", "-o", "-"], files={"in.fa": FA},
         status=0, stderr="", stdout_re=re.escape(BANNER) + r".*" + TIME_RE),
    # A refusal after -o - is said on standard error, as every refusal.
    dict(name="report_to_standard_output_refused", args=["-o", "-", "-i", "in.fa", "-w", "3"], files={"in.fa": FA},
         status=1, stdout="", stderr="Wrong motif width input.\n-w takes a whole number from 4 to 25, a list such as 8,12,16 or a range such as 8-20 or 8-20:2; got 3.\n"),
    # A later -o replaces it; no file named "-" is made.
    dict(name="report_to_standard_output_replaced", args=["-i", "in.fa", "-g", "1", "-o", "-", "-o", "r.txt"],
         files={"in.fa": FA}, status=0, stdout="", stderr="", check=no_file("-")),
]

# The threshold line, from a model file.
for w, line in [("4", "Pm 0.2500\tMinimum match (4/4)\n"), ("10", "Pm 0.2500\tMinimum match (7/10)\n"),
                ("25", "Pm 0.2500\tMinimum match (13/25)\n")]:
    CASES.append(dict(name="threshold_even_w" + w, args=["-i", "in.fa", "-f", "m.txt", "-w", w, "-o", "out.txt"],
                      files={"in.fa": FA, "m.txt": EVEN}, status=0, stdout=PROGRESS, stderr="",
                      check=out_starts(BANNER + line)))
for w, line in [("4", "Pm 0.2600\tMinimum match (4/4)\n"), ("10", "Pm 0.2600\tMinimum match (7/10)\n"),
                ("25", "Pm 0.2600\tMinimum match (14/25)\n")]:
    CASES.append(dict(name="threshold_gc_w" + w, args=["-i", "in.fa", "-f", "m.txt", "-w", w, "-o", "out.txt", "-g", "1"],
                      files={"in.fa": FA, "m.txt": GC}, status=0, stdout="", stderr="",
                      check=out_starts(BANNER + line)))

# Local mode and job mode of errors and of the end of a run.
CASES += [
    # Refused before -l 0: reported in local fashion, no script.
    dict(name="mode_error_before_job", args=["-i", "in.fa", "-w", "99", "-l", "0", "-o", "out.txt"],
         files={"in.fa": FA}, setup=with_script, status=1, stdout="",
         stderr="Wrong motif width input.\n-w takes a whole number from 4 to 25, a list such as 8,12,16 or a range such as 8-20 or 8-20:2; got 99.\n", check=no_file("mail.log", "out.txt")),
    # Refused after -l 0 and -o: the message goes into out, the script runs.
    dict(name="mode_error_after_job", args=["-l", "0", "-o", "out.txt", "-w", "99", "-y", "3"],
         files={"in.fa": FA}, setup=with_script, status=7, stdout="", stderr="",
         check=script_log(script_args(""), out=re.escape("Wrong motif width input.\n-w takes a whole number from 4 to 25, a list such as 8,12,16 or a range such as 8-20 or 8-20:2; got 99.\n"))),
    # Refused before -o is met: the message goes to standard error (the
    # default out), which is closed, then the script runs.
    dict(name="mode_error_before_output", args=["-l", "0", "-y", "12", "-w", "99", "-o", "out.txt"],
         files={"in.fa": FA}, setup=with_script, status=7, stdout="",
         stderr="Wrong motif width input.\n-w takes a whole number from 4 to 25, a list such as 8,12,16 or a range such as 8-20 or 8-20:2; got 99.\n", check=script_log(script_args("12"), absent=["out.txt"])),
    dict(name="job_error_without_script", args=["-l", "0", "-o", "out.txt", "-i", "nofile.fa"],
         status=1, stdout="", stderr=NO_SCRIPT,
         check=lambda d, r: assertEqual(read(d, "out.txt"), "Can't open input sequence file.\nnofile.fa" + NOFILE + "\n")),
    # An output file that cannot be opened in job mode: message on standard
    # error, then the script.
    dict(name="job_output_cannot_open", args=["-l", "0", "-y", "7", "-o", "nodir/out.txt", "-i", "in.fa"],
         files={"in.fa": FA}, setup=with_script, status=7, stdout="",
         stderr="Can't open output file.\nnodir/out.txt" + NOFILE + "\n", check=script_log(script_args("7"))),
    dict(name="job_no_args_usage", args=[], setup=with_script, status=1, stdout="",
         stderr=USAGE + "\n", check=no_file("mail.log")),
    # A completed job: only the first progress message, the closing lines,
    # the script with the job identifier (as given, character for character).
    dict(name="job_completed", args=["-i", "in.fa", "-l", "0", "-y", "4a", "-o", "out.txt"],
         files={"in.fa": FA}, setup=with_script, status=7, stdout="Read input.\n", stderr="",
         check=script_log(script_args("4a"), out=re.escape(BANNER) + r"Pm 0\.2500\tMinimum match \(7/10\)\n.*"
                          + CLOSING_RE)),
    dict(name="job_completed_quiet_no_id", args=["-l0", "-g1", "-i", "in.fa", "-o", "out.txt"],
         files={"in.fa": FA}, setup=with_script, status=7, stdout="", stderr="",
         check=script_log(script_args(""), out=re.escape(BANNER) + r".*" + CLOSING_RE)),
    dict(name="job_completed_to_stderr", args=["-l", "0", "-y", "+3", "-i", "in.fa", "-g", "1"],
         files={"in.fa": FA}, setup=with_script, status=7, stdout="",
         stderr_re=re.escape(BANNER) + r"Pm 0\.2500\tMinimum match \(7/10\)\n.*" + CLOSING_RE,
         check=script_log(script_args("+3"))),
    dict(name="job_completed_without_script", args=["-l", "0", "-i", "in.fa", "-o", "out.txt"],
         files={"in.fa": FA}, status=1, stdout="Read input.\n", stderr=NO_SCRIPT,
         check=lambda d, r: assertMatch(CLOSING_RE + "$", read(d, "out.txt"))),
    # Local mode: banner, threshold line and closing line on standard error
    # without -o; progress messages alone on standard output.
    dict(name="local_completed_to_stderr", args=["-i", "in.fa"], files={"in.fa": FA}, status=0,
         stdout=PROGRESS,
         stderr_re=re.escape(BANNER) + r"Pm 0\.2500\tMinimum match \(7/10\)\n.*" + TIME_RE),
    dict(name="local_quiet", args=["-i", "in.fa", "-g", "1", "-n", "50"], files={"in.fa": FA},
         status=0, stdout="", stderr_re=re.escape(BANNER) + r"Pm .*" + TIME_RE),
]


def assertEqual(a, b):
    assert a == b, "%r != %r" % (a, b)


def assertMatch(pattern, text):
    assert re.search(pattern, text, re.S), "%r does not match %r" % (text, pattern)


# ---------------------------------------------------------------------------
# Whole runs.
# ---------------------------------------------------------------------------

def assert_report(d, name, want):
    """The -o file equals `want` but for the elapsed time of the last line."""
    got = read(d, name)
    got = re.sub(r"Total time \d+:\d+:\d+\.\n\Z", "Total time <t>.\n", got)
    assert got == want, "%s differs:\n--- got\n%s\n--- expected\n%s" % (name, got, want)


def report_is(want, name="out.txt"):
    return lambda d, res: assert_report(d, name, want)


HERE = os.path.dirname(os.path.abspath(__file__))


def report_fixture(fixture):
    """The -o file equals a fixture of tolvex_fixtures/ (read when checked)."""
    def check(d, res):
        with open(os.path.join(HERE, "tolvex_fixtures", fixture)) as f:
            assert_report(d, "out.txt", f.read())
    return check


# Two copies of the palindrome ACGT, width 4 (worked out by hand): the seed's
# motif holds the forward and the reverse window, Pm 0.25 gives a threshold of
# 4/4. Each column: 2 sites of one base, pseudocounts 0.75: 2.75/5 = 55%,
# 0.75/5 = 15%. Refinement tries each site out (one site left scores 0 and
# does not win), and the last evaluation, without the second site, leaves
# the score 0.000 and the header consensus of the first site alone.
HAND_ACGT = (BANNER + "Pm 0.2500\tMinimum match (4/4)\n"
             "The highest scoring 1 motifs are:\n"
             "\nMotif 1: Wid 4; Score 0.000; Sites 2; Con ACGT; RCon ACGT\n"
             "********************************\n"
             "        A      C      G      T       Con  rCon Deg  rDeg \n"
             "1     55.00  15.00  15.00  15.00      A    T    A    T\n"
             "2     15.00  55.00  15.00  15.00      C    G    C    G\n"
             "3     15.00  15.00  55.00  15.00      G    C    G    C\n"
             "4     15.00  15.00  15.00  55.00      T    A    T    A\n"
             ">s\tLen 4\tSite #1\tf 1\nACGT\n"
             ">s\tLen 4\tSite #2\tr 1\nACGT\n"
             "********************************\n"
             "Total time <t>.\n")
# The same with -e 100: two sites score (8 ln 2.2 - 2 ln 100) / 4 < 0; the
# first removal leaves one site at (4 ln(1.75/4) - 4 ln 0.25 - ln 100) / 4,
# higher; the second leaves none (score 0), higher still. Every site goes;
# the table of no sites is the pseudocounts alone, 25% each, just above a
# quarter (so every base is in the degenerate set: N), and the header keeps
# the consensus of the evaluation with one site.
HAND_ACGT_E = (BANNER + "Pm 0.2500\tMinimum match (4/4)\n"
               "The highest scoring 1 motifs are:\n"
               "\nMotif 1: Wid 4; Score 0.000; Sites 0; Con ACGT; RCon ACGT\n"
               "********************************\n"
               "        A      C      G      T       Con  rCon Deg  rDeg \n"
               + "".join("%d     25.00  25.00  25.00  25.00      A    T    N    N\n" % i
                         for i in range(1, 5)) +
               "********************************\n"
               "Total time <t>.\n")

CASES += [
    dict(name="hand_palindrome", args=["-i", "in.fa", "-w", "4", "-o", "out.txt"],
         files={"in.fa": ">s\nACGT\n"}, status=0, stdout=PROGRESS, stderr="",
         check=report_is(HAND_ACGT)),
    dict(name="hand_palindrome_expected_bases", args=["-i", "in.fa", "-w", "4", "-e", "100", "-o", "out.txt"],
         files={"in.fa": ">s\nACGT\n"}, status=0, stdout=PROGRESS, stderr="",
         check=report_is(HAND_ACGT_E)),
]


class Lcg:
    """A fixed generator (64-bit LCG), so the inputs never depend on a
    library's random module."""

    def __init__(self, seed):
        self.x = seed

    def next(self, n):
        self.x = (self.x * 6364136223846793005 + 1442695040888963407) % 2 ** 64
        return (self.x >> 33) % n


def planted(seed, nseq, lo, hi, motif, nplant):
    """nseq random sequences; a copy of motif (one mismatch now and then, on
    either strand) planted in each of the first nplant."""
    g = Lcg(seed)
    comp = {"A": "T", "C": "G", "G": "C", "T": "A"}
    recs = []
    for i in range(nseq):
        s = [("ACGT"[g.next(4)]) for _ in range(lo + g.next(hi - lo + 1))]
        if i < nplant:
            m = list(motif)
            if g.next(3) == 0:
                m[g.next(len(m))] = "ACGT"[g.next(4)]
            if g.next(2):
                m = [comp[c] for c in reversed(m)]
            p = g.next(len(s) - len(m) + 1)
            s[p:p + len(m)] = m
        recs.append(("seq%d" % i, "".join(s)))
    return recs


def to_fasta(recs):
    return "".join(">%s\n%s\n" % r for r in recs)


def odd_fasta(recs):
    """The same records as FASTA with CRLF ends, short lines, lower case,
    blank lines, text before the first header, an empty record after the
    first five and a header at the end."""
    out = ["text before the first header\r\n"]
    for i, (name, s) in enumerate(recs):
        if i == 5:
            out.append(">empty record\r\n")
        out.append(">%s\r\n" % name)
        for j in range(0, len(s), 7):
            line = s[j:j + 7]
            out.append((line.lower() if (j // 7) % 2 else line) + "\r\n")
            if j == 14:
                out.append("\r\n\t\r\n")
    out.append(">trailing header\r\n")
    return "".join(out)


PLANTED = planted(7, 9, 60, 140, "TGACGTCAAG", 6)
BG = planted(99, 6, 300, 500, "A", 0)

CASES += [
    dict(name="planted_default", args=["-i", "in.fa", "-o", "out.txt"],
         files={"in.fa": to_fasta(PLANTED)}, status=0, stdout=PROGRESS, stderr="",
         check=report_fixture("planted_default.txt")),
    # The same records written oddly give the same report.
    dict(name="planted_odd_format", args=["-i", "in.fa", "-o", "out.txt"],
         files={"in.fa": odd_fasta(PLANTED)}, status=0, stdout=PROGRESS, stderr="",
         check=report_fixture("planted_default.txt")),
    dict(name="planted_options", args=["-i", "in.fa", "-w", "8", "-t", "3", "-c", "7", "-s", "10",
                                       "-r", "3", "-e", "500", "-b", "bg.fa", "-o", "out.txt", "-g", "1"],
         files={"in.fa": to_fasta(PLANTED), "bg.fa": to_fasta(BG)}, status=0, stdout="", stderr="",
         check=report_fixture("planted_options.txt")),
    # -r above -s: the heading says how many are printed.
    dict(name="planted_model_r_above_s", args=["-i", "in.fa", "-f", "m.txt", "-w", "6", "-t", "1",
                                               "-s", "4", "-r", "9", "-o", "out.txt", "-g", "1"],
         files={"in.fa": to_fasta(PLANTED[:1] + [("tiny", "ACGTAC")]), "m.txt": GC},
         status=0, stdout="", stderr="", check=report_fixture("planted_model_r_above_s.txt")),
]


def sites_agree_with(records, width):
    """Every site line of the report names a record and a place; its letters
    (reverse-complemented for r) must be the record's letters there, and
    letters other than ACGT must have become one base, the same for every
    site that covers them on either strand."""
    comp = {"A": "T", "C": "G", "G": "C", "T": "A"}
    text = dict(records)

    def check(d, res):
        got = read(d, "out.txt")
        lines = re.findall(r"^>(\S+)\tLen (\d+)\tSite #\d+\t([fr]) (\d+)\n([ACGT]+)\n", got, re.M)
        assert len(lines) > 20, "only %d site lines" % len(lines)
        drawn = {}
        for name, length, strand, pos, letters in lines:
            seq = text[name]
            assert int(length) == len(seq), name
            fwd = letters if strand == "f" else "".join(comp[c] for c in reversed(letters))
            for j, c in enumerate(fwd):
                i = int(pos) - 1 + j
                want = seq[i].upper()
                if want in "ACGT":
                    assert c == want, "%s position %d: %s, not %s" % (name, i + 1, c, want)
                else:
                    assert drawn.setdefault((name, i), c) == c, "%s position %d drawn twice" % (name, i + 1)
        covered = sum(1 for name, s in records for c in s if c.upper() not in "ACGT")
        assert not covered or len(drawn) > covered // 2, "few replaced letters covered"
    return check


WITH_N = [("n1", "ACGTNNTTGAnnCARYT-ACGA"), ("n2", "GGNCCATNNAC GTTNAC"), ("n3", "NNNNACGTNNNN")]

CASES += [
    # The replacement of letters other than ACGT is random; what does not
    # depend on it: each becomes one base, the same on both strands.
    dict(name="replaced_letters_agree_on_both_strands",
         args=["-i", "in.fa", "-f", "m.txt", "-w", "4", "-t", "3", "-s", "100", "-r", "30",
               "-o", "out.txt", "-g", "1"],
         files={"in.fa": to_fasta(WITH_N), "m.txt": EVEN}, status=0, stdout="", stderr="",
         check=sites_agree_with(WITH_N, 4)),
    # The planted example checked the same way (f and r positions).
    dict(name="planted_positions",
         args=["-i", "in.fa", "-w", "10", "-r", "30", "-o", "out.txt", "-g", "1"],
         files={"in.fa": to_fasta(PLANTED)}, status=0, stdout="", stderr="",
         check=sites_agree_with(PLANTED, 10)),
]


def example_file(name):
    with open(os.path.join(HERE, "..", "..", "examples", name)) as f:
        return f.read()


def recovers_planted(d, res):
    got = read(d, "out.txt")
    first = got.split("\nMotif 2:")[0]
    m = re.search(r"\nMotif 1: Wid 10; Score [0-9.]+; Sites \d+; Con (\w+); RCon (\w+)\n", first)
    assert m and "TACGGATTCA" in m.groups(), "first motif: %r" % (m and m.groups())
    found = set(re.findall(r"^>(peak_\d+) planted at (\d+)\tLen 300\tSite #\d+\t[fr] (\d+)$", first, re.M))
    planted = {(n, p) for n, p, q in found if p == q}
    # Every copy the example's headers name, and no other.
    want = set(re.findall(r"^>(peak_\d+) planted at (\d+)$", example_file("peaks.fa"), re.M))
    assert len(want) == 30 and planted == want, "planted sites found: %r" % sorted(planted ^ want)


CASES += [
    # The bundled example: the first motif is the planted one, with every
    # planted copy among its sites (background from the bundled background
    # sequences).
    dict(name="example_recovers_planted_motif",
         args=["-i", "peaks.fa", "-b", "background.fa", "-o", "out.txt", "-g", "1"],
         files={"peaks.fa": example_file("peaks.fa"), "background.fa": example_file("background.fa")},
         status=0, stdout="", stderr="", check=recovers_planted),
]

# --threads: how many threads the search uses; never what it prints.
THREADS_MESSAGE = "Wrong number of threads: --threads takes a whole number from 1 to 1024.\n"
for n, value in enumerate(["0", "-2", "abc", "", "3x", "2.5", "1025", "99999999999"]):
    CASES.append(dict(name="refused_threads_%d" % n, args=["-i", "in.fa", "--threads", value],
                      files={"in.fa": FA}, status=1, stdout="", stderr=THREADS_MESSAGE))
CASES += [
    dict(name="threads_missing_value", args=["-i", "in.fa", "--threads"], files={"in.fa": FA},
         status=1, stdout="", stderr="Option --threads needs a value.\n"),
    dict(name="threads_attached_value", args=["-i", "in.fa", "--threads=3", "-o", "out.txt"],
         files={"in.fa": FA}, status=0, stdout=PROGRESS, stderr="", check=out_starts(BANNER + "Pm ")),
    dict(name="threads_one", args=["-i", "in.fa", "--threads", "1", "-o", "out.txt", "-g", "1"],
         files={"in.fa": FA}, status=0, stdout="", stderr="", check=out_starts(BANNER + "Pm ")),
]

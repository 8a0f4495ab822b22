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

PROGRESS = "Read input.\n"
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

# Refused option values: each message on standard error, exit 1, nothing on
# standard output.
REFUSED = [
    ("w", ["3", "26", "", "abc", "-5", "=8"], "Wrong motif width input."),
    ("t", ["0", "101", "x"], "Wrong top sequences."),
    ("c", ["0", "-1", "q"], "Wrong confirm sequences."),
    ("e", ["99.99", "6000.5", "nan", "inf", "abc", "", "50"], "Wrong expected bases/site."),
    ("s", ["0", "101"], "Wrong top motif candidates."),
    ("r", ["0", "31"], "Wrong top final motifs to report."),
    ("n", ["0", "101"], "Wrong top motif candidates."),
    ("g", ["2", "-1", "x"], "Wrong background run."),
    ("l", ["2", "x"], "Wrong input: local -l."),
    ("y", ["50", "-1", "abc", "1234", "", "0001"], "Wrong input: jobID -y."),
    ("f", ["nofile.txt"], "Can't open background frequency file."),
    ("b", ["nofile.fa"], "Can't open background sequence file."),
    ("o", ["nodir/out.txt"], "Can't open output file."),
    ("i", ["nofile.fa"], "Can't open input sequence file."),
]
for letter, values, message in REFUSED:
    for n, value in enumerate(values):
        CASES.append(dict(name="refused_%s_%d" % (letter, n), args=["-i", "in.fa", "-" + letter, value],
                          files={"in.fa": FA}, status=1, stdout="", stderr=message + "\n"))

CASES += [
    # Each option is acted on when met: the width is refused before the
    # missing file is looked at, and the other way round.
    dict(name="refused_in_order_width_first", args=["-w", "3", "-i", "nofile.fa"], status=1,
         stdout="", stderr="Wrong motif width input.\n"),
    dict(name="refused_in_order_file_first", args=["-i", "nofile.fa", "-w", "3"], status=1,
         stdout="", stderr="Can't open input sequence file.\n"),
    dict(name="no_input_option", args=["-w", "8"], status=1, stdout="",
         stderr="No input sequence file specified.\n"),
    dict(name="unknown_option_no_usage", args=["-h"], status=1, stdout="",
         stderr="Tolvex: invalid option -- 'h'\nNo input sequence file specified.\n"),
    dict(name="missing_value_ignored", args=["-w", "8", "-i"], status=1, stdout="",
         stderr="Tolvex: option requires an argument -- 'i'\nNo input sequence file specified.\n"),
    dict(name="non_option_stops_options", args=["input", "-i", "in.fa"], files={"in.fa": FA},
         status=1, stdout="", stderr="No input sequence file specified.\n"),
    dict(name="options_after_double_dash_ignored", args=["-i", "in.fa", "-o", "out.txt", "--", "-w", "3"],
         files={"in.fa": FA}, status=0, stdout=PROGRESS, stderr="",
         check=out_starts(BANNER + "Pm 0.2500\tMinimum match (7/10)\n")),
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
         stderr=BANNER + "Background frequency file doesn't have right format.\n"),
    dict(name="model_file_meaningless_threshold", args=["-i", "in.fa", "-f", "m.txt", "-g", "1"],
         files={"in.fa": FA, "m.txt": model([1, 1, 1, 1])}, status=1, stdout="",
         stderr=BANNER + "Pm 4.0000\tBackground frequency file doesn't have right format.\n"),
    dict(name="read_error_names_file", args=["-i", ".", "-g", "1"], status=1, stdout="",
         stderr=BANNER + "Can't read input sequence file ..\n"),
    dict(name="write_error", args=["-i", "in.fa", "-o", "/dev/full", "-g", "1"],
         files={"in.fa": FA}, status=1, stdout="", stderr=WRITE_ERROR),
    dict(name="write_error_job_mode", args=["-l", "0", "-i", "in.fa", "-o", "/dev/full", "-g", "1"],
         files={"in.fa": FA}, setup=with_script, status=1, stdout="", stderr=WRITE_ERROR,
         check=no_file("mail.log")),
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
         stderr="Wrong motif width input.\n", check=no_file("mail.log", "out.txt")),
    # Refused after -l 0 and -o: the message goes into out, the script runs.
    dict(name="mode_error_after_job", args=["-l", "0", "-o", "out.txt", "-w", "99", "-y", "3"],
         files={"in.fa": FA}, setup=with_script, status=7, stdout="", stderr="",
         check=script_log(script_args(""), out=r"Wrong motif width input\.\n")),
    # Refused before -o is met: the message goes to standard error (the
    # default out), which is closed, then the script runs.
    dict(name="mode_error_before_output", args=["-l", "0", "-y", "12", "-w", "99", "-o", "out.txt"],
         files={"in.fa": FA}, setup=with_script, status=7, stdout="",
         stderr="Wrong motif width input.\n", check=script_log(script_args("12"), absent=["out.txt"])),
    dict(name="job_error_without_script", args=["-l", "0", "-o", "out.txt", "-i", "nofile.fa"],
         status=1, stdout="", stderr=NO_SCRIPT,
         check=lambda d, r: assertEqual(read(d, "out.txt"), "Can't open input sequence file.\n")),
    # An output file that cannot be opened in job mode: message on standard
    # error, then the script.
    dict(name="job_output_cannot_open", args=["-l", "0", "-y", "7", "-o", "nodir/out.txt", "-i", "in.fa"],
         files={"in.fa": FA}, setup=with_script, status=7, stdout="",
         stderr="Can't open output file.\n", check=script_log(script_args("7"))),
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

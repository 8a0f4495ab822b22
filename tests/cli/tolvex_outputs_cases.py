"""Command-line cases of the motif finder's extra outputs (--meme, --sites,
--html, --logos): refusals before any work, write errors, and a tiny run whose
site table and MEME file are worked out by hand."""
import math
import os
import re

PROG = "Tolvex"

# Every cell of the model is ln 0.25 as the builder writes it, so a window's
# background log-likelihood is 6 * -1.386294 whatever its context.
LN_QUARTER = "%f" % math.log(0.25)
EVEN = "".join((LN_QUARTER + " ") * 4 + "\n" for _ in range(85))

# Three sites of width 6: AACGTC forward in s1, AACGTC on the reverse strand
# of s2 (GACGTT at forward position 2), AACGTA forward in s3. The minimum
# match is 5 of 6, so the three form one motif.
TINY = ">s1\nAACGTC\n>s2 <&>\nTGACGTTG\n>s3\tx\nAACGTA\n"
TINY_ARGS = ["-i", "in.fa", "-w", "6", "-f", "m.txt", "-r", "1", "-s", "2", "-o", "out.txt", "-g", "1",
             "--seed", "7"]
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "CMakeLists.txt")) as _f:
    VERSION = re.search(r"project\(Tolvex VERSION (\S+)", _f.read()).group(1)


def tiny_provenance(more):
    """The line that names a tiny run with the extra options `more`."""
    return ("Tolvex %s; command: Tolvex %s; seed: 7 (from --seed); background: Markov order 3, from the "
            "background model file m.txt" % (VERSION, " ".join(TINY_ARGS + more)))

# Worked by hand: pseudocount 3 * exp(-1.386294) per base, 3 sites, so a
# column's probability of a base seen c times is (c + pseudo) / 6. Columns 1
# to 5 are pure; column 6 holds C twice and A once.
_bg = float(LN_QUARTER)
_pseudo = 3 * math.exp(_bg)


def _q(c):
    return (c + _pseudo) / 6


_PURE = 5 * (math.log(_q(3)) - _bg)
LLR_C = _PURE + math.log(_q(2)) - _bg  # about 5.187588
LLR_A = _PURE + math.log(_q(1)) - _bg  # about 4.735603

TINY_SITES = ("# " + tiny_provenance(["--sites", "sites.tsv"]) + "\n"
              "rank\tconsensus\tsequence\tlength\tstrand\tstart\tsite\tllr\n"
              "1\tAACGTC\ts1\t6\t+\t1\tAACGTC\t%.6f\n"
              "1\tAACGTC\ts2 <&>\t8\t-\t2\tAACGTC\t%.6f\n"
              "1\tAACGTC\ts3 x\t6\t+\t1\tAACGTA\t%.6f\n" % (LLR_C, LLR_C, LLR_A))


def _row(counts):
    p = [_q(c) for c in counts]
    return " " + "  ".join("%.6f" % (x / sum(p)) for x in p) + "\n"


# E: each sequence is too short for its shuffles to be anything but itself,
# so every control holds a site as good as the sequence's own and p is 1;
# two candidates were tested.
TINY_MEME = ("MEME version 4\n\n# " + tiny_provenance(["--meme", "m.meme"]) + "\n\n"
             "ALPHABET= ACGT\n\nstrands: + -\n\n"
             "Background letter frequencies (from Markov order 3, from the background model file m.txt)\n"
             "A 0.250000 C 0.250000 G 0.250000 T 0.250000\n\n"
             "MOTIF 1-AACGTC AACGTM\n"
             "letter-probability matrix: alength= 4 w= 6 nsites= 3 E= 2.00e+00\n" +
             _row([3, 0, 0, 0]) + _row([3, 0, 0, 0]) + _row([0, 3, 0, 0]) + _row([0, 0, 3, 0]) +
             _row([0, 0, 0, 3]) + _row([1, 2, 0, 0]) + "\n")

FA = ">a\nACGTACGTAAACCCGGGTTTACGATCGATCGA\n>b\nTTTTACGTACGAAAACCCGTGTGTACGATC\n"
from tolvex_cases import read, with_script  # the recording notification script


def files_are(names, where="."):
    def check(d, res):
        got = sorted(os.listdir(os.path.join(d, where)))
        assert got == sorted(names), "%s holds %r" % (where, got)
    return check


CASES = [
    dict(name="tiny_sites_by_hand", args=TINY_ARGS + ["--sites", "sites.tsv"],
         files={"in.fa": TINY, "m.txt": EVEN}, status=0, stdout="", stderr="",
         outputs={"sites.tsv": TINY_SITES}),
    dict(name="tiny_meme_by_hand", args=TINY_ARGS + ["--meme", "m.meme"],
         files={"in.fa": TINY, "m.txt": EVEN}, status=0, stdout="", stderr="",
         outputs={"m.meme": TINY_MEME}),
    # A missing directory is made, and holds one file per motif and strand.
    dict(name="logos_named_by_rank", args=["-i", "in.fa", "-w", "6", "-r", "2", "-g", "1",
                                           "-o", "out.txt", "--logos", "made"],
         files={"in.fa": FA}, status=0, stdout="", stderr="",
         check=files_are(["logo1.svg", "logo1_rc.svg", "logo2.svg", "logo2_rc.svg"], "made")),
]

# Refused when met, before anything is read: one line, exit 1, no progress
# message, no banner.
# The message, then the file's name (quoted when empty) and the reason.
NOFILE = "No such file or directory"
REFUSED = [
    ("meme", [("nodir/m.meme", NOFILE), ("''", NOFILE)], "Can't open MEME motif file."),
    ("sites", [("nodir/s.tsv", NOFILE), ("''", NOFILE)], "Can't open site table file."),
    ("html", [("nodir/r.html", NOFILE), ("''", NOFILE)], "Can't open HTML report file."),
    ("logos", [("nodir/sub", NOFILE), ("''", NOFILE), ("plain.txt", "Not a directory")],
     "Can't open logo directory."),
]
for opt, values, message in REFUSED:
    for n, (value, reason) in enumerate(values):
        CASES.append(dict(name="refused_%s_%d" % (opt, n),
                          args=["-i", "in.fa", "--" + opt, "" if value == "''" else value, "-w", "3"],
                          files={"in.fa": FA, "plain.txt": "x\n"}, status=1, stdout="",
                          stderr="%s\n%s: %s\n" % (message, value, reason)))

CASES += [
    # Acted on in command-line order: a width refused first wins.
    dict(name="refused_in_order", args=["-w", "3", "--meme", "nodir/m.meme", "-i", "in.fa"],
         files={"in.fa": FA}, status=1, stdout="",
         stderr="Wrong motif width input.\n-w takes a whole number from 4 to 25, a list such as 8,12,16 or a range such as 8-20 or 8-20:2; got 3.\n"),
    # Refused before the search: the -o file stays as it was.
    dict(name="refused_before_work", args=["-i", "in.fa", "-o", "out.txt", "--html", "nodir/r.html"],
         files={"in.fa": FA, "out.txt": "old\n"}, status=1, stdout="",
         stderr="Can't open HTML report file.\nnodir/r.html: " + NOFILE + "\n", outputs={"out.txt": "old\n"}),
    # Job mode, as every error there: the message into the output stream,
    # then the notification script.
    dict(name="refused_job_mode", args=["-l", "0", "-y", "4", "-o", "out.txt", "-i", "in.fa",
                                        "--sites", "nodir/s.tsv"],
         files={"in.fa": FA}, setup=with_script, status=7, stdout="", stderr="",
         outputs={"out.txt": "Can't open site table file.\nnodir/s.tsv: " + NOFILE + "\n",
                  "mail.log": "argc=1\narg=[4]\n"}),
    # A logo file that cannot be made in a good directory.
    dict(name="logo_file_cannot_open", args=["-i", "in.fa", "-w", "6", "-r", "1", "-g", "1",
                                             "-o", "out.txt", "--logos", "d"],
         files={"in.fa": FA, "d/logo1.svg/keep": ""}, status=1, stdout="",
         stderr="Can't open logo file d/logo1.svg.\nd/logo1.svg: Is a directory\n"),
]

# A full disk: the run fails with one line and exit 1.
for opt, what in [("meme", "MEME motif file"), ("sites", "site table"), ("html", "HTML report")]:
    CASES.append(dict(name="write_error_" + opt,
                      args=["-i", "in.fa", "-w", "6", "-g", "1", "-o", "out.txt", "--" + opt, "/dev/full"],
                      files={"in.fa": FA}, status=1, stdout="",
                      stderr="Write error: the %s could not be written completely.\n" % what))

# --- Two outputs naming one file ------------------------------------------------
# Refused when the second is met (a logo file once the options are read),
# before anything is written or emptied: one line, exit 1, no banner, every
# file of the case as it was and no temporary left.
OLD = "an old file\n"


def linked(kind, src, dst):
    def setup(d):
        if kind == "hard":
            os.link(os.path.join(d, src), os.path.join(d, dst))
        else:
            os.symlink(src, os.path.join(d, dst))
    return setup


def nothing_hidden(d, res):
    for where, _, names in os.walk(d):
        hidden = [n for n in names if n.startswith(".")]
        assert not hidden, "%s holds %r" % (where, hidden)


TWICE = [
    # (case, arguments, the name in the message, files, setup)
    ("report_then_html", ["-o", "r", "--html", "r"], "r", {"r": OLD}, None),
    ("html_then_report", ["--html", "r", "-o", "./r"], "./r", {"r": OLD}, None),
    ("meme_and_sites", ["--meme", "a", "-w", "6", "--sites", "a"], "a", {"a": OLD}, None),
    ("new_file_named_two_ways", ["--sites", "new.tsv", "--meme", "sub/../new.tsv"], "sub/../new.tsv",
     {"sub/keep": ""}, None),
    ("hard_link", ["--sites", "a", "--html", "b"], "b", {"a": OLD}, linked("hard", "a", "b")),
    ("symbolic_link", ["-o", "r", "--sites", "l"], "l", {"r": OLD}, linked("soft", "r", "l")),
    # Logo files: those of the -r motifs asked for, checked after the options.
    ("logo_and_html", ["--logos", "lg", "--html", "lg/logo1.svg"], "lg/logo1.svg", {}, None),
    ("logo_and_report", ["-o", "lg/logo2_rc.svg", "--logos", "lg", "-r", "2"], "lg/logo2_rc.svg",
     {"lg/logo2_rc.svg": OLD}, None),
]
for case, args, name, files, setup in TWICE:
    c = dict(name="named_twice_" + case, args=["-i", "in.fa"] + args, files=dict(files, **{"in.fa": FA}),
             status=1, stdout="", stderr="Output file %s is named twice.\n" % name, unchanged=list(files),
             check=nothing_hidden)
    if setup:
        c["setup"] = setup
    CASES.append(c)

# A logo file that is an input file is refused like any output.
for case, args, name in [("input", ["-i", "lg/logo1.svg", "--logos", "lg"], "lg/logo1.svg"),
                         ("background", ["-i", "in.fa", "--logos", "lg", "-r", "2", "-b", "lg/logo2_rc.svg"],
                          "lg/logo2_rc.svg"),
                         ("model", ["-f", "lg/logo3.svg", "-i", "in.fa", "-r", "3", "--logos", "lg"], "lg/logo3.svg")]:
    CASES.append(dict(name="logo_is_the_" + case, args=args, files={"in.fa": FA, name: FA}, status=1,
                      stdout="", stderr="Output file %s is an input file.\n" % name, unchanged=[name],
                      check=nothing_hidden))

CASES += [
    # Job mode: the message cannot go into the report file, which is the
    # file named twice: standard error takes it, and the script runs.
    dict(name="named_twice_job_mode", args=["-l", "0", "-y", "2", "-i", "in.fa", "-o", "r", "--sites", "r"],
         files={"in.fa": FA, "r": OLD}, setup=with_script, status=7, stdout="",
         stderr="Output file r is named twice.\n", unchanged=["r"], outputs={"mail.log": "argc=1\narg=[2]\n"}),
    # An earlier -o, replaced, is left as it was too: a refused run loses
    # no file.
    dict(name="named_twice_earlier_report_kept", args=["-i", "in.fa", "-o", "a.txt", "-o", "r", "--html", "r"],
         files={"in.fa": FA, "a.txt": OLD, "r": OLD}, status=1, stdout="",
         stderr="Output file r is named twice.\n", unchanged=["r", "a.txt"]),
]

# Not two outputs on one file: an option given again replaces the earlier
# one; a device takes any number; a logo beyond the -r motifs is not written.
SHORT = ["-i", "in.fa", "-w", "6", "-r", "1", "-g", "1"]
for case, args, files, check in [
        ("repeated_option", ["--sites", "s.tsv", "--sites", "s.tsv"], {}, files_are(["in.fa", "s.tsv"])),
        ("replaced_then_reused", ["--html", "r", "--html", "p.html", "-o", "r"], {},
         files_are(["in.fa", "r", "p.html"])),
        ("devices", ["--sites", "/dev/null", "--meme", "/dev/null", "-o", "/dev/null"], {}, files_are(["in.fa"])),
        ("logo_beyond_the_report", ["--logos", "lg", "-b", "lg/logo2.svg"], {"lg/logo2.svg": FA},
         files_are(["logo1.svg", "logo1_rc.svg", "logo2.svg"], "lg"))]:
    CASES.append(dict(name="not_named_twice_" + case, args=SHORT + args, files=dict(files, **{"in.fa": FA}),
                      status=0, stdout="", unchanged=list(files), check=check))

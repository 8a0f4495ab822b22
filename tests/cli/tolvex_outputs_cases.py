"""Command-line cases of the motif finder's extra outputs (--meme, --sites,
--html, --logos): refusals before any work, write errors, and a tiny run whose
site table and MEME file are worked out by hand."""
import math
import os

PROG = "Tolvex"

# Every cell of the model is ln 0.25 as the builder writes it, so a window's
# background log-likelihood is 6 * -1.386294 whatever its context.
LN_QUARTER = "%f" % math.log(0.25)
EVEN = "".join((LN_QUARTER + " ") * 4 + "\n" for _ in range(85))

# Three sites of width 6: AACGTC forward in s1, AACGTC on the reverse strand
# of s2 (GACGTT at forward position 2), AACGTA forward in s3. The minimum
# match is 5 of 6, so the three form one motif.
TINY = ">s1\nAACGTC\n>s2 <&>\nTGACGTTG\n>s3\tx\nAACGTA\n"
TINY_ARGS = ["-i", "in.fa", "-w", "6", "-f", "m.txt", "-r", "1", "-s", "2", "-o", "out.txt", "-g", "1"]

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

TINY_SITES = ("rank\tconsensus\tsequence\tlength\tstrand\tstart\tsite\tllr\n"
              "1\tAACGTC\ts1\t6\t+\t1\tAACGTC\t%.6f\n"
              "1\tAACGTC\ts2 <&>\t8\t-\t2\tAACGTC\t%.6f\n"
              "1\tAACGTC\ts3 x\t6\t+\t1\tAACGTA\t%.6f\n" % (LLR_C, LLR_C, LLR_A))


def _row(counts):
    p = [_q(c) for c in counts]
    return " " + "  ".join("%.6f" % (x / sum(p)) for x in p) + "\n"


TINY_MEME = ("MEME version 4\n\nALPHABET= ACGT\n\nstrands: + -\n\n"
             "Background letter frequencies\nA 0.250000 C 0.250000 G 0.250000 T 0.250000\n\n"
             "MOTIF 1-AACGTC AACGTM\n"
             "letter-probability matrix: alength= 4 w= 6 nsites= 3 E= 0\n" +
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
REFUSED = [
    ("meme", ["nodir/m.meme", ""], "Can't open MEME motif file."),
    ("sites", ["nodir/s.tsv", ""], "Can't open site table file."),
    ("html", ["nodir/r.html", ""], "Can't open HTML report file."),
    ("logos", ["nodir/sub", "", "plain.txt"], "Can't open logo directory."),
]
for opt, values, message in REFUSED:
    for n, value in enumerate(values):
        CASES.append(dict(name="refused_%s_%d" % (opt, n),
                          args=["-i", "in.fa", "--" + opt, value, "-w", "3"],
                          files={"in.fa": FA, "plain.txt": "x\n"}, status=1, stdout="",
                          stderr=message + "\n"))

CASES += [
    # Acted on in command-line order: a width refused first wins.
    dict(name="refused_in_order", args=["-w", "3", "--meme", "nodir/m.meme", "-i", "in.fa"],
         files={"in.fa": FA}, status=1, stdout="", stderr="Wrong motif width input.\n"),
    # Refused before the search: -o was opened (and emptied) but holds nothing.
    dict(name="refused_before_work", args=["-i", "in.fa", "-o", "out.txt", "--html", "nodir/r.html"],
         files={"in.fa": FA, "out.txt": "old\n"}, status=1, stdout="",
         stderr="Can't open HTML report file.\n", outputs={"out.txt": ""}),
    # Job mode, as every error there: the message into the output stream,
    # then the notification script.
    dict(name="refused_job_mode", args=["-l", "0", "-y", "4", "-o", "out.txt", "-i", "in.fa",
                                        "--sites", "nodir/s.tsv"],
         files={"in.fa": FA}, setup=with_script, status=7, stdout="", stderr="",
         outputs={"out.txt": "Can't open site table file.\n", "mail.log": "argc=1\narg=[4]\n"}),
    # A logo file that cannot be made in a good directory.
    dict(name="logo_file_cannot_open", args=["-i", "in.fa", "-w", "6", "-r", "1", "-g", "1",
                                             "-o", "out.txt", "--logos", "d"],
         files={"in.fa": FA, "d/logo1.svg/keep": ""}, status=1, stdout="",
         stderr="Can't open logo file d/logo1.svg.\n"),
]

# A full disk: the run fails with one line and exit 1.
for opt, what in [("meme", "MEME motif file"), ("sites", "site table"), ("html", "HTML report")]:
    CASES.append(dict(name="write_error_" + opt,
                      args=["-i", "in.fa", "-w", "6", "-g", "1", "-o", "out.txt", "--" + opt, "/dev/full"],
                      files={"in.fa": FA}, status=1, stdout="",
                      stderr="Write error: the %s could not be written completely.\n" % what))

"""Extra outputs are whole or not there: Tolvex's --meme, --sites, --html and
--logos files and Vardel's --meme-bg file are written beside their target and
put in its place only once complete. A run that is refused, fails, runs out
of space or is stopped by a signal leaves the old file byte for byte and no
temporary. Names that are not regular files are written through."""
import functools
import os
import random
import re
import resource
import signal
import stat
import subprocess
import threading
import time

from tolvex_cases import BANNER, FA, PROGRESS, WRITE_ERROR, read, with_script
from provenance import same_run

PROG = "Tolvex"
EXES = {}  # set by clitest before a check runs

OLD = "the old file, longer than nothing\n"
RUN = ["-i", "in.fa", "-w", "6", "-g", "1", "-o", "out.txt"]
NO_BG = "No bases in background sequence file.\n"


def run(prog, args, d, **kw):
    return subprocess.run([EXES[prog]] + args, cwd=d, capture_output=True, timeout=120, **kw)


def hidden(d, where="."):
    return sorted(n for n in os.listdir(os.path.join(d, where)) if n.startswith("."))


def no_temporary(*wheres):
    def check(d, res):
        for where in wheres or (".",):
            assert hidden(d, where) == [], "%s holds %r" % (where, hidden(d, where))
    return check


def both(*checks):
    def check(d, res):
        for c in checks:
            c(d, res)
    return check


def fresh(d, opt):
    """What a plain run writes for the extra output --opt, to compare with."""
    r = run("Tolvex", RUN + ["--" + opt, "fresh.out"], d)
    assert r.returncode == 0, r.stderr
    got = read(d, "fresh.out")
    os.unlink(os.path.join(d, "fresh.out"))
    return got


def holds_fresh(name, opt):
    def check(d, res):
        assert same_run(read(d, name), fresh(d, opt)), "%s is not the --%s output of the run" % (name, opt)
    return check


EXTRAS = [("meme", "m.meme"), ("sites", "s.tsv"), ("html", "r.html")]

CASES = []

# A run that ends in an error after the options, or a refused command line:
# every old extra output stays as it was (they used to be emptied), logo
# files included, and no temporary is left.
ENDINGS = [
    ("reading_fails", ["-b", "empty.fa"], 1, "", BANNER + NO_BG),
    ("value_refused", ["-w", "3"], 1, "", "Wrong motif width input.\n-w takes a whole number from 4 to 25, a list such as 8,12,16 or a range such as 8-20 or 8-20:2; got 3.\n"),
    ("input_cannot_open", ["-b", "nothere.fa"], 1, "",
     "Can't open background sequence file.\nnothere.fa: No such file or directory\n"),
    # The search went through, but the report could not be written whole.
    ("report_cannot_be_written", ["-w", "6", "-o", "/dev/full"], 1, "", WRITE_ERROR),
]
for k, (ending, more, status, stdout, stderr) in enumerate(ENDINGS):
    for opt, name in EXTRAS + ([("logos", "lg")] if k == 0 else []):
        target = "lg/logo1.svg" if opt == "logos" else name
        CASES.append(dict(name="old_kept_%s_%s" % (opt, ending),
                          args=["-i", "in.fa", "-g", "1", "--" + opt, name] + more,
                          files={"in.fa": FA, "empty.fa": "", target: OLD}, status=status,
                          stdout=stdout, stderr=stderr, unchanged=[target],
                          check=no_temporary(".", "lg") if opt == "logos" else no_temporary()))
CASES += [
    dict(name="old_kept_after_help", args=["--html", "r.html", "--help"], files={"r.html": OLD},
         status=0, stderr="", stdout_re=r"Tolvex .*", unchanged=["r.html"], check=no_temporary()),
    dict(name="old_kept_without_input", args=["--sites", "s.tsv", "-w", "8"], files={"s.tsv": OLD},
         status=1, stdout="", stderr="No input sequence file specified.\n", unchanged=["s.tsv"],
         check=no_temporary()),
    # Job mode: the temporaries go before the script takes the process over.
    dict(name="old_kept_job_mode", args=["-l", "0", "-y", "3", "-o", "out.txt", "-i", "in.fa", "-b", "empty.fa",
                                         "--sites", "s.tsv", "--html", "r.html"],
         files={"in.fa": FA, "empty.fa": "", "s.tsv": OLD, "r.html": OLD}, setup=with_script, status=7,
         stdout="Read input.\n", stderr="", unchanged=["s.tsv", "r.html"],
         outputs={"mail.log": "argc=1\narg=[3]\n"}, check=no_temporary()),
    # The outputs are put in place together: a logo file that cannot be made
    # leaves the site table written before it as it was.
    dict(name="old_kept_when_a_later_output_fails", args=RUN + ["--sites", "s.tsv", "--logos", "d"],
         files={"in.fa": FA, "s.tsv": OLD, "d/logo1.svg/keep": ""}, status=1, stdout="",
         stderr="Can't open logo file d/logo1.svg.\nd/logo1.svg: Is a directory\n", unchanged=["s.tsv"], check=no_temporary(".", "d")),
    # A completed run replaces every old file with its output.
    dict(name="replaced_when_complete",
         args=RUN + ["--meme", "m.meme", "--sites", "s.tsv", "--html", "r.html", "--logos", "lg"],
         files={"in.fa": FA, "m.meme": OLD, "s.tsv": OLD, "r.html": OLD, "lg/logo1.svg": OLD},
         status=0, stdout="", stderr="",
         check=both(no_temporary(".", "lg"), holds_fresh("s.tsv", "sites"), holds_fresh("m.meme", "meme"),
                    lambda d, res: assertNot(read(d, "lg/logo1.svg") == OLD, "logo1.svg kept"),
                    lambda d, res: assertNot(read(d, "r.html") == OLD, "r.html kept"))),
]


def assertNot(cond, what):
    assert not cond, what


# --- modes ----------------------------------------------------------------------

def modes(d, res):
    """An existing file keeps its mode; a new one gets 0666 less the umask."""
    os.chmod(os.path.join(d, "s.tsv"), 0o604)
    r = run("Tolvex", RUN + ["--sites", "s.tsv", "--meme", "new.meme"], d, preexec_fn=lambda: os.umask(0o027))
    assert r.returncode == 0, r.stderr
    assert read(d, "s.tsv") != OLD
    for name, want in (("s.tsv", 0o604), ("new.meme", 0o640)):
        got = stat.S_IMODE(os.stat(os.path.join(d, name)).st_mode)
        assert got == want, "%s has mode %o, not %o" % (name, got, want)


CASES.append(dict(name="modes_of_replaced_and_new_files", args=RUN, files={"in.fa": FA, "s.tsv": OLD},
                  status=0, stdout="", stderr="", check=modes))


# --- out of space, and signals -------------------------------------------------------

def limited(fsize, ignore):
    """A child limited to files of fsize bytes; SIGXFSZ ignored (a write
    then fails as on a full disk) or left to end the process."""
    def pre():
        resource.setrlimit(resource.RLIMIT_FSIZE, (fsize, resource.RLIM_INFINITY))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN if ignore else signal.SIG_DFL)
    return pre


def over_limit(ignore):
    """The HTML page (about 90 KB) does not fit in 20 000 bytes; the MEME file
    before it does. Neither old file is touched; no temporary is left. The
    report goes to standard error, which the limit does not reach."""
    def check(d, res):
        r = run("Tolvex", ["-i", "in.fa", "-w", "6", "-g", "1", "--meme", "m.meme", "--html", "r.html"], d,
                preexec_fn=limited(20000, ignore))
        if ignore:
            assert r.returncode == 1, r.returncode
            assert r.stderr.endswith(b"Write error: the HTML report could not be written completely.\n"), r.stderr[-200:]
        else:
            assert r.returncode == -signal.SIGXFSZ, r.returncode
        assert read(d, "m.meme") == OLD and read(d, "r.html") == OLD, "an old file was changed"
        assert hidden(d) == [], hidden(d)
    return check


# The case's own run is a plain one; the check runs the one under test.
for ignore, how in ((True, "write_error"), (False, "killed")):
    CASES.append(dict(name="out_of_space_%s" % how, args=RUN, files={"in.fa": FA, "m.meme": OLD, "r.html": OLD},
                      status=0, stdout="", stderr="", check=over_limit(ignore)))


@functools.cache
def big_fasta():
    """5 000 random sequences of 200 bases: with -w 6 -r 30 a site table of
    about 7 MB, written after a report of as much."""
    r = random.Random(5)
    return "".join(">s%d\n%s\n" % (i, "".join(r.choices("ACGT", k=200))) for i in range(5000))


BIG_RUN = ["-i", "big.fa", "-w", "6", "-r", "30", "-g", "1", "-o", "rep.txt", "--sites", "s.tsv"]


def killed_while_writing(sig):
    """The big run, stopped by the signal once the table's temporary holds
    data (the report is complete by then, but not yet in place): the old
    table and the old report are left byte for byte. SIGKILL cannot be
    caught: it leaves the temporaries, and the old files all the same."""
    def check(d, res):
        p = subprocess.Popen([EXES["Tolvex"]] + BIG_RUN, cwd=d, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
        sent = False
        deadline = time.time() + 100
        while p.poll() is None and time.time() < deadline:
            # The table being written: its temporary holds data (or, written
            # in place, the file itself has changed size).
            temps = [n for n in hidden(d) if n.startswith(".s.tsv.")]
            try:
                if ((temps and os.path.getsize(os.path.join(d, temps[0])) > 0) or
                        os.path.getsize(os.path.join(d, "s.tsv")) not in (0, len(OLD))):
                    p.send_signal(sig)
                    sent = True
                    break
            except FileNotFoundError:
                pass
            time.sleep(0.0005)
        p.wait(timeout=100)
        assert sent, "the run ended before its table was being written"
        assert p.returncode == -sig, p.returncode
        assert read(d, "s.tsv") == OLD, "the old table was changed"
        assert read(d, "rep.txt") == OLD, "the old report was changed"
        for prefix in (".s.tsv.", ".rep.txt."):
            left = [n for n in hidden(d) if n.startswith(prefix)]
            assert len(left) == (1 if sig == signal.SIGKILL else 0), left
        if sig == signal.SIGKILL:  # the report's temporary shows how far the run was
            temp = [n for n in hidden(d) if n.startswith(".rep.txt.")][0]
            assert "Motif 30" in read(d, temp), "killed before the report was complete"
    return check


for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP, signal.SIGKILL):
    CASES.append(dict(name="killed_while_writing_%s" % sig.name.lower(), args=RUN,
                      files={"in.fa": FA, "big.fa": big_fasta, "s.tsv": OLD, "rep.txt": OLD}, status=0, stdout="", stderr="",
                      check=killed_while_writing(sig)))


# --- names that are not regular files -----------------------------------------------

def through_link(d, res):
    """A link stays a link; its file holds exactly the new table."""
    assert os.path.islink(os.path.join(d, "link.tsv")), "the link was replaced"
    assert same_run(read(d, "real.tsv"), fresh(d, "sites")), "the linked file differs"


def into_fifo(d, res):
    """A FIFO is written as it is, to whoever reads it."""
    os.mkfifo(os.path.join(d, "fifo"))
    got = []
    reader = threading.Thread(target=lambda: got.append(open(os.path.join(d, "fifo"), "rb").read()), daemon=True)
    reader.start()
    r = run("Tolvex", RUN + ["--sites", "fifo"], d)
    reader.join(timeout=100)
    assert r.returncode == 0, r.stderr
    assert got and same_run(got[0], fresh(d, "sites")), "the FIFO's reader got %r" % got[:1]


def stdout_to_file(d, res):
    """Standard output redirected to a file: the table comes after the
    progress messages, in the same file."""
    with open(os.path.join(d, "all.txt"), "wb") as f:
        r = subprocess.run([EXES["Tolvex"], "-i", "in.fa", "-w", "6", "-o", "out.txt", "--sites", "/dev/stdout"],
                           cwd=d, stdout=f, stderr=subprocess.PIPE, timeout=120)
    assert r.returncode == 0, r.stderr
    assert same_run(read(d, "all.txt"), PROGRESS + fresh(d, "sites")), read(d, "all.txt")[:300]


CASES += [
    dict(name="written_through_link", args=RUN + ["--sites", "link.tsv"],
         files={"in.fa": FA, "real.tsv": OLD * 1000}, setup=lambda d: os.symlink("real.tsv", os.path.join(d, "link.tsv")),
         status=0, stdout="", stderr="", check=both(through_link, no_temporary())),
    dict(name="written_to_standard_output", args=RUN + ["--sites", "/dev/stdout"], files={"in.fa": FA},
         status=0, stderr="", check=lambda d, res: assertNot(not same_run(res.stdout, fresh(d, "sites")), res.stdout[:300])),
    dict(name="written_to_standard_output_file", args=RUN, files={"in.fa": FA}, status=0, stdout="",
         stderr="", check=stdout_to_file),
    dict(name="written_to_fifo", args=RUN, files={"in.fa": FA}, status=0, stdout="", stderr="", check=into_fifo),
]

# --- Vardel --meme-bg ------------------------------------------------------------------

VFA = ">a\nACGTN\n>b\nacgttgcaAAC\n"
CASES += [
    dict(name="vardel_old_kept_format_error", prog="Vardel", args=["-i", "bad.fa", "-o", "m.bg", "--meme-bg", "b.meme"],
         files={"bad.fa": "ACGT\n", "b.meme": OLD}, status=1, stdout="Input not in FASTA format 2.\n",
         stderr="ACGT\n", unchanged=["b.meme"], check=no_temporary()),
    dict(name="vardel_old_kept_input_cannot_open", prog="Vardel", args=["--meme-bg", "b.meme", "-i", "nothere.fa"],
         files={"b.meme": OLD}, status=1, stdout="",
         stderr="Could not open input file!\nnothere.fa: No such file or directory\n", unchanged=["b.meme"],
         check=no_temporary()),
    dict(name="vardel_old_kept_after_help", prog="Vardel", args=["--meme-bg", "b.meme", "--help"],
         files={"b.meme": OLD}, status=0, stderr="", stdout_re=r"Vardel .*", unchanged=["b.meme"],
         check=no_temporary()),
    # The model could not be written: the MEME file is not put in place.
    dict(name="vardel_old_kept_model_fails", prog="Vardel", args=["-i", "s.fa", "-o", "/dev/full", "--meme-bg", "b.meme"],
         files={"s.fa": VFA, "b.meme": OLD}, status=1, stdout_re=r"A: .*",
         stderr="Write error: the output could not be written completely.\n", unchanged=["b.meme"],
         check=no_temporary()),
    dict(name="vardel_replaced_when_complete", prog="Vardel", args=["-i", "s.fa", "-o", "m.bg", "--meme-bg", "b.meme"],
         files={"s.fa": VFA, "b.meme": OLD}, status=0, stderr="", stdout_re=r"A: .*",
         check=both(no_temporary(), lambda d, res: assertNot(not read(d, "b.meme").startswith("# order 0\n"), "b.meme"))),
]

# --- the report (-o) of Tolvex and the model (-o) of Vardel ---------------------------
# Written beside the file and put in place only once complete, like the extra
# outputs: a refused or failed run leaves the old file byte for byte and, where
# there was none, makes none; a completed run's file is unchanged by the staging.
REPORT_KEPT = [
    ("unknown_option", ["-i", "in.fa", "-o", "out.txt", "-W", "8"]),
    ("width_refused", ["-i", "in.fa", "-o", "out.txt", "-w", "99"]),
    ("threads_refused", ["-i", "in.fa", "-o", "out.txt", "--threads", "0"]),
    ("known_refused", ["-i", "in.fa", "-o", "out.txt", "--known", "bad.meme"]),
    ("bed_as_input", ["-i", "p.bed", "-o", "out.txt"]),
    ("reading_fails", ["-i", "in.fa", "-o", "out.txt", "-b", "empty.fa"]),
    ("scan_refused", ["-i", "in.fa", "-o", "out.txt", "--scan", "bad.meme"]),
]
REPORT_FILES = {"in.fa": FA, "empty.fa": "", "bad.meme": "MEME version 4\n\nMOTIF x\nletter-probability matrix: w= 2\n1 0\n",
                "p.bed": "chr1\t100\t200\tp1\n"}
for ending, args in REPORT_KEPT:
    CASES.append(dict(name="report_kept_" + ending, args=args, files=dict(REPORT_FILES, **{"out.txt": OLD}),
                      status=1, unchanged=["out.txt"], check=no_temporary()))
    CASES.append(dict(name="report_not_made_" + ending, args=args, files=REPORT_FILES, status=1,
                      check=both(no_temporary(), lambda d, res: assertNot(os.path.exists(os.path.join(d, "out.txt")),
                                                                        "a refused run made out.txt"))))
VARDEL_KEPT = [
    ("wrapped_fasta", ["-i", "wrap.fa", "-o", "old.bg"]),
    ("regions_missing", ["-i", "s.fa", "--regions", "none.bed", "-o", "old.bg"]),
    ("no_input", ["-o", "old.bg"]),
    ("threads_refused", ["-i", "s.fa", "-o", "old.bg", "--threads", "8.5"]),
    ("input_missing", ["-o", "old.bg", "-i", "none.fa"]),
]
VARDEL_FILES = {"s.fa": VFA, "wrap.fa": ">a\nACGT\nACGT\n"}
for ending, args in VARDEL_KEPT:
    CASES.append(dict(name="vardel_model_kept_" + ending, prog="Vardel", args=args,
                      files=dict(VARDEL_FILES, **{"old.bg": OLD}), status=1, unchanged=["old.bg"],
                      check=no_temporary()))
    CASES.append(dict(name="vardel_model_not_made_" + ending, prog="Vardel", args=args, files=VARDEL_FILES,
                      status=1, check=both(no_temporary(), lambda d, res: assertNot(
                          os.path.exists(os.path.join(d, "old.bg")), "a refused run made old.bg"))))


def same_as_in_place(prog, args, name):
    """A completed run's -o file holds exactly what the same run writes to
    standard output or standard error (no -o), bytes for bytes."""
    def check(d, res):
        without = [a for k, a in enumerate(args) if a != "-o" and (k == 0 or args[k - 1] != "-o")]
        r = run(prog, without, d)
        stream = r.stderr if prog == "Tolvex" else r.stdout
        want = stream if prog == "Tolvex" else stream[stream.index(b"\n", stream.index(b"X1")) + 1:]
        got = open(os.path.join(d, name), "rb").read()
        if prog == "Tolvex":  # the elapsed time may differ by a second
            got, want = (re.sub(rb"Total time [0-9:]+\.", b"", x) for x in (got, want))
        assert got == want, "%s differs from the run without -o" % name
    return check


CASES += [
    dict(name="report_replaced_when_complete", args=["-i", "in.fa", "-w", "6", "-g", "1", "--seed", "5", "-o", "out.txt"],
         files={"in.fa": FA, "out.txt": OLD}, status=0, stdout="", stderr="",
         check=both(no_temporary(), same_as_in_place("Tolvex", ["-i", "in.fa", "-w", "6", "-g", "1", "--seed", "5",
                                                                "-o", "out.txt"], "out.txt"))),
    dict(name="vardel_model_replaced_when_complete", prog="Vardel", args=["-i", "s.fa", "-o", "m.bg"],
         files={"s.fa": VFA, "m.bg": OLD}, status=0, stderr="", stdout_re=r"A: .*",
         check=both(no_temporary(), same_as_in_place("Vardel", ["-i", "s.fa", "-o", "m.bg"], "m.bg"))),
]

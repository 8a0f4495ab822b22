"""Command-line runs of the motif finder on 8 threads (and on more threads
than there is work for), each held to the same run on one thread: the same
standard output and error, the same report (its time line aside) and the
same extra outputs, byte for byte. They go through every multi-threaded
path of the program: records built with letters to draw, window scores,
seeds, scanning and refinement, the extra outputs, job mode. They are cheap
enough for every build, and `make tsan` runs them under ThreadSanitizer."""
import functools
import gzip
import os
import random
import re
import subprocess
import tempfile

from provenance import without_provenance

from tolvex_cases import (CLOSING_RE, example_file, read, recovers_planted, script_args,
                          with_script)

PROG = "Tolvex"


def on_one_thread(args, files, outputs, setup=None):
    """The run with --threads 1 in place of the case's thread count."""
    one = list(args)
    one[one.index("--threads") + 1] = "1"
    with tempfile.TemporaryDirectory() as d:
        for name, content in files.items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(content if isinstance(content, bytes) else content.encode())
        if setup:
            setup(d)
        res = subprocess.run([EXES["Tolvex"]] + one, cwd=d, capture_output=True, timeout=300)
        got = {}
        for name in outputs:
            with open(os.path.join(d, name), "rb") as f:
                got[name] = f.read()
        return res, got


def without_time(b):
    """The text without its elapsed time and without the lines that name the
    command line (which holds the thread count)."""
    return without_provenance(b"".join(l for l in b.splitlines(True) if not l.startswith(b"Total time")))


def same_as_one_thread(args, files, outputs, setup=None, more=None):
    def check(d, res):
        want, want_files = on_one_thread(args, files(), outputs, setup)
        assert res.returncode == want.returncode, "exit %d, on one thread %d" % (
            res.returncode, want.returncode)
        assert res.stdout == want.stdout, "standard output differs from one thread's"
        assert res.stderr == want.stderr, "standard error %r, on one thread %r" % (
            res.stderr[:300], want.stderr[:300])
        for name in outputs:
            with open(os.path.join(d, name), "rb") as f:
                got = f.read()
            assert without_time(got) == without_time(want_files[name]), \
                "%s differs from one thread's" % name
        if more:
            more(d, res)
    return check


def bases(rng, n, letters="ACGT"):
    return "".join(rng.choice(letters) for _ in range(n))


@functools.cache
def ranked():
    """400 records of 150 to 450 bases, a planted word (with a change now and
    then) in the first 30, letters to draw (N, IUPAC, lower case) here and
    there, so the records wait for their draws."""
    rng = random.Random(12)
    out = []
    for i in range(400):
        s = list(bases(rng, rng.randint(150, 450)))
        if i < 30:
            site = list("GATTACAGGT")
            if rng.random() < 0.3:
                site[rng.randrange(10)] = rng.choice("ACGT")
            at = rng.randrange(len(s) - 10)
            s[at:at + 10] = site
        if rng.random() < 0.2:
            at = rng.randrange(len(s) - 5)
            s[at:at + 5] = bases(rng, 5, "NRYacgtn")
        out.append(">seq_%d\n%s\n" % (i, "".join(s)))
    return "".join(out)


@functools.cache
def ranked_files():
    bg = random.Random(13)
    background = "".join(">bg%d\n%s\n" % (i, bases(bg, 2000, "ACGTN")) for i in range(10))
    return {"in.fa.gz": gzip.compress(ranked().encode(), 1, mtime=0),
            "bg.fa": gzip.compress(background.encode(), 1, mtime=0)}


def example_files():
    return {"peaks.fa": example_file("peaks.fa"), "background.fa": example_file("background.fa")}


EXAMPLE_ARGS = ["-i", "peaks.fa", "-b", "background.fa", "-o", "out.txt", "-g", "1", "--threads", "8"]
RANKED_ARGS = ["-i", "in.fa.gz", "-b", "bg.fa", "-t", "20", "-s", "20", "-r", "8", "--seed", "11",
               "-o", "out.txt", "--meme", "m.meme", "--sites", "s.tsv", "--html", "r.html",
               "--threads", "8"]
RANKED_OUTPUTS = ["out.txt", "m.meme", "s.tsv", "r.html"]
JOB_ARGS = ["-i", "in.fa.gz", "-t", "10", "--seed", "11", "-o", "out.txt", "-l", "0", "-y", "3",
            "--threads", "8"]


def job_closed(d, res):
    assert read(d, "mail.log") == script_args("3"), "script log %r" % read(d, "mail.log")
    assert re.search(CLOSING_RE + r"\Z", read(d, "out.txt")), "no closing lines"


def many_threads_args(n):
    return ["-i", "in.fa.gz", "-t", "3", "-s", "4", "--seed", "11", "-o", "out.txt", "-g", "1",
            "--threads", str(n)]


CASES = [
    dict(name="example_8_threads", args=EXAMPLE_ARGS, files=example_files, status=0, stdout="",
         stderr="", check=same_as_one_thread(EXAMPLE_ARGS, example_files, ["out.txt"],
                                             more=recovers_planted)),
    dict(name="ranked_gzip_extras_8_threads", args=RANKED_ARGS, files=ranked_files, status=0,
         check=same_as_one_thread(RANKED_ARGS, ranked_files, RANKED_OUTPUTS)),
    dict(name="job_mode_8_threads", args=JOB_ARGS, files=ranked_files, setup=with_script, status=7,
         check=same_as_one_thread(JOB_ARGS, ranked_files, ["out.txt"], setup=with_script,
                                  more=job_closed)),
    # More threads than chunks, seeds or candidates.
    dict(name="more_threads_than_work", args=many_threads_args(64), files=ranked_files, status=0,
         stdout="", stderr="", check=same_as_one_thread(many_threads_args(64), ranked_files,
                                                        ["out.txt"])),
]

"""Both programs under a cap on the address space, `prlimit --as=BYTES`: what
`ulimit -v`, a batch system's limit or a small machine gives them. Each case
is one program, input, thread count and cap. Such a run either completes with
what it gives without the cap (standard output and error, and its files byte
for byte, the report's time line aside), or ends with exactly "Out of
memory." on standard error and exit status 1: never a signal, never an abort
(134). In job mode the message goes into the report and the notification
script runs, as for every error.

Most cases must end in the error, and in the stage they name, so that the
table is not vacuous: each input is made with a large need in one stage.
Where a run ended shows in what it wrote: "Read input." comes before the
reading, the threshold line (the report's "Pm" line) after it, "Find
candidate motifs." after the window scores and "Scan all inputs using
candidate motifs." after the seeds. Each such cap lies in the middle of its
stage's band, as measured (one thread, Debian 12): the bands are 7 MiB wide
and more, and the program and its libraries take about 6 MiB. Vardel's need
does not grow with its input (about 3 MB): its gzip case takes as its cap the
least one under which it reads the same text uncompressed, which cannot hold
the inflater as well.

The --threads 64 cases must complete with the report of the uncapped run:
their cap cannot hold the stacks of 64 threads (prlimit --stack pins a
thread's stack to 8 MiB; 63 of them are 504 MiB), so they run on the threads
that could be started.

The address and thread sanitizers reserve terabytes of address space for
their shadow memory, so their builds cannot start under any such cap. The
build names its sanitizer in the environment variable TOLVEX_SANITIZER
(tests/CMakeLists.txt) and every case here skips itself there.
"""
import functools
import gzip
import os
import random
import shutil
import subprocess
import tempfile

from tolvex_cases import BANNER, EVEN, read, script_args, with_script

PROG = "Tolvex"

MIB = 1 << 20
OOM = b"Out of memory.\n"
STACK = 8 * MIB


def sanitized():
    name = os.environ.get("TOLVEX_SANITIZER", "")
    return ("a sanitizer build (%s): its shadow memory fits under no cap on the address space"
            % name) if name else None


TO_BASES = bytes(b"ACGT"[b & 3] for b in range(256))


def bases(seed, n):
    """n random bases, fast (a byte's low two bits)."""
    return random.Random(seed).randbytes(n).translate(TO_BASES)


def records(seed, lens):
    text = bases(seed, sum(lens))
    out, at = [], 0
    for i, n in enumerate(lens):
        out.append(b">r%d\n%s\n" % (i, text[at:at + n]))
        at += n
    return b"".join(out)


@functools.cache
def many_records():
    """About 2 MB in 4 000 records: reading needs far the most."""
    return records(1, [200] * 3 + [500] * 4000)


@functools.cache
def many_records_gz():
    return gzip.compress(many_records(), 1, mtime=0)


@functools.cache
def long_record():
    """Five short records and one of 2 000 000 bases: the window scores hold
    8 bytes a base of the longest record at once."""
    return records(2, [1000] * 5 + [2000000])


@functools.cache
def periodic_top():
    """One top sequence of 250 000 bases of a 14-base period (few seeds,
    each matching often), then short records: the seed stage holds every
    top window and a table of their words, far more than the reading."""
    return (b">top\n" + (b"ACGTTGCAAGTCCA" * 20000)[:250000] + b"\n" +
            records(3, [300] * 20))


@functools.cache
def poly_a():
    """Three top sequences holding 40 A's, then ten random records and ten of
    6 000 A's: against an even background every window of those is a site
    of the A motif, which the scan collects (32 bytes a site a candidate)."""
    top = b"".join(b">top%d\n%s%s%s\n" % (i, bases(40 + i, 300), b"A" * 40, bases(50 + i, 300))
                   for i in range(3))
    return top + records(4, [1000] * 10) + b"".join(b">a%d\n%s\n" % (i, b"A" * 6000)
                                                    for i in range(10))


def wrap(cap):
    return ["prlimit", "--as=%d" % cap, "--stack=%d" % STACK]


def stage_reached(stdout, report):
    """Where a local-mode Tolvex run stopped, from its progress lines and its
    report."""
    lines = stdout.decode().splitlines()
    if not lines:
        return "options"
    stage = {"Read input.": "reading", "Find candidate motifs.": "seeds",
             "Scan all inputs using candidate motifs.": "scanning",
             "Refine candidate motifs.": "refinement", "Print results.": "output"}[lines[-1]]
    if stage == "reading" and b"\nPm " in report:
        stage = "window scores"
    return stage


def without_time(report):
    return b"".join(l for l in report.splitlines(True) if not l.startswith(b"Total time"))


def uncapped(prog, args, files, outputs):
    """The run without a cap: exit status, standard output and error, and
    the output files (Tolvex's report without its time line)."""
    with tempfile.TemporaryDirectory() as d:
        for name, content in files.items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(content)
        res = subprocess.run([EXES[prog]] + args, cwd=d, capture_output=True, timeout=120)
        got = {}
        for name in outputs:
            with open(os.path.join(d, name), "rb") as f:
                got[name] = without_time(f.read())
        return res.returncode, res.stdout, res.stderr, got


def check_outcome(prog, args, files, outputs, outcome):
    """outcome: "complete", "either", or the stage the run must end in."""
    def check(d, res):
        if res.returncode == 0:
            assert outcome in ("complete", "either"), "completed; expected the error in %s" % outcome
            rc, out, err, want = uncapped(prog, args, files(), outputs)
            assert rc == 0, "the uncapped run ended %d" % rc
            assert res.stdout == out, "standard output %r, uncapped %r" % (res.stdout[:200], out[:200])
            # Tolvex's report is on standard error, with its time line.
            got_err, err = (without_time(x) for x in (res.stderr, err)) if prog != "Vardel" else (res.stderr, err)
            assert got_err == err, "standard error %r, uncapped %r" % (got_err[:200], err[:200])
            for name in outputs:
                with open(os.path.join(d, name), "rb") as f:
                    got = without_time(f.read())
                assert got == want[name], "%s differs from the uncapped run's" % name
            return
        if prog == "Vardel":
            assert res.returncode == 1 and res.stderr == OOM, \
                "exit %d, standard error %r" % (res.returncode, res.stderr[:300])
        else:  # the report as far as it got, then the message
            assert res.returncode == 1 and res.stderr.endswith(OOM), \
                "exit %d, standard error %r" % (res.returncode, res.stderr[-300:])
        assert outcome != "complete", "ended in the error; expected to complete"
        if prog != "Vardel":
            report = res.stderr[:-len(OOM)]
            assert report.startswith(BANNER.encode()), "report %r" % report[:100]
            reached = stage_reached(res.stdout, report)
            assert outcome in ("either", reached), "ended in %s, expected %s" % (reached, outcome)
    return check


STATUS = {"complete": 0, "either": (0, 1)}


def tolvex(name, input_fn, options, cap_mib, outcome, prog="Tolvex", gz=False):
    """The report goes to standard error (no -o), so that a run that fails
    shows how far it got: an -o file is put in place by a completed run only."""
    fname = "in.fa.gz" if gz else "in.fa"
    args = ["-i", fname] + options
    files = functools.cache(lambda: {fname: input_fn(), "even.bg": EVEN.encode()})
    return dict(name=name, prog=prog, wrap=wrap(int(cap_mib * MIB)), args=args, files=files,
                status=STATUS.get(outcome, 1), skip=sanitized,
                check=check_outcome(prog, args, files, [], outcome))


def vardel(name, input_fn, cap_mib, outcome, gz=False):
    fname = "in.fa.gz" if gz else "in.fa"
    args = ["-i", fname, "-o", "model.bg", "--meme-bg", "meme.bg"]
    files = functools.cache(lambda: {fname: input_fn()})
    return dict(name=name, prog="Vardel", wrap=wrap(int(cap_mib * MIB)), args=args, files=files,
                status=STATUS.get(outcome, 1), skip=sanitized,
                check=check_outcome("Vardel", args, files, ["model.bg", "meme.bg"], outcome))


ONE = ["--threads", "1"]
RECORDS = ["-t", "3", "-s", "5"]

CASES = [
    # One stage after the other, one thread.
    tolvex("reading", many_records, RECORDS + ONE, 24, "reading"),
    tolvex("reading_gzip", many_records_gz, RECORDS + ONE, 24, "reading", gz=True),
    tolvex("reading_long_record", long_record, ["-t", "5", "-s", "3"] + ONE, 30, "reading"),
    tolvex("window_scores", long_record, ["-t", "5", "-s", "3"] + ONE, 52, "window scores"),
    tolvex("seeds", periodic_top, ["-t", "1", "-s", "5"] + ONE, 19, "seeds"),
    tolvex("scanning", poly_a, ["-t", "3", "-s", "5", "-f", "even.bg"] + ONE, 14, "scanning"),
    tolvex("reference_build_reading", many_records, RECORDS, 24, "reading", prog="Tolvex-ref"),
    # Room enough: the same report.
    tolvex("enough_one_thread", many_records, RECORDS + ONE, 100, "complete"),
    # Threads that cannot all start: the same report on those that did.
    tolvex("threads_64_fall_back", many_records, RECORDS + ["--threads", "64"], 100, "complete"),
    tolvex("threads_64_fall_back_gzip", many_records_gz, RECORDS + ["--threads", "64"], 100,
           "complete", gz=True),
    tolvex("threads_64_fall_back_portable", many_records, RECORDS + ["--threads", "64"], 100,
           "complete", prog="Tolvex-portable"),
] + [
    # Several threads near the edge: the error or the same report, whichever
    # the threads that start leave room for.
    tolvex("edge_threads_%d_cap_%d" % (threads, cap), many_records,
           RECORDS + ["--threads", str(threads)], cap, "either", gz=gz)
    for threads, cap, gz in [(4, 40, False), (4, 56, False), (8, 64, True), (16, 80, False),
                             (64, 48, False)]
]


# Job mode: the message goes into the report, and the notification script
# runs (its exit status is the run's).
def job_check(d, res):
    assert read(d, "out.txt") == BANNER + "Out of memory.\n", "report %r" % read(d, "out.txt")[:300]
    assert read(d, "mail.log") == script_args("7"), "script log %r" % read(d, "mail.log")


CASES.append(dict(name="job_mode_reading", wrap=wrap(24 * MIB),
                  args=["-i", "in.fa", "-o", "out.txt", "-l", "0", "-y", "7"] + RECORDS + ONE,
                  files=lambda: {"in.fa": many_records()}, setup=with_script, status=7,
                  stdout="Read input.\n", stderr="", skip=sanitized, check=job_check))


@functools.cache
def vardel_text():
    return records(5, [20000] * 20)


@functools.cache
def vardel_gz():
    return gzip.compress(vardel_text(), 1, mtime=0)


def least_cap_for_plain():
    """The least cap (to 16 KiB) under which Vardel reads vardel_text()
    completely."""
    d = tempfile.mkdtemp()
    try:
        with open(os.path.join(d, "in.fa"), "wb") as f:
            f.write(vardel_text())
        def completes(cap):
            res = subprocess.run(wrap(cap) + [EXES["Vardel"], "-i", "in.fa", "-o", "model.bg",
                                              "--meme-bg", "meme.bg"], cwd=d, capture_output=True)
            return res.returncode == 0
        lo, hi = 1 * MIB, 64 * MIB
        assert completes(hi) and not completes(lo)
        while hi - lo > 16 << 10:
            mid = (lo + hi) // 2
            lo, hi = (lo, mid) if completes(mid) else (mid, hi)
        return hi
    finally:
        shutil.rmtree(d)


CASES += [
    vardel("vardel_enough", vardel_text, 16, "complete"),
    vardel("vardel_enough_gzip", vardel_gz, 16, "complete", gz=True),
    # The least cap of the plain text cannot hold the inflater's state and
    # buffer besides.
    dict(vardel("vardel_gzip_inflater", vardel_gz, 0, "error", gz=True),
         wrap=lambda: wrap(least_cap_for_plain()), stdout="", stderr=OOM.decode()),
]

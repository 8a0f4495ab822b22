"""Inputs that end early, never end, change while they are read, or hold
nothing to count: compressed files cut short are said to be truncated or
corrupt (never blamed on a line); endless inputs stop with a message before
they outgrow the memory a run may take; a scan input truncated while it is
counted is a failed read, never a crash; controls without usable bases are
refused; a NUL byte in a peak line shows in the message."""
import gzip
import os
import random
import subprocess
import threading
import time

PROG = "Tolvex"
EXES = {}  # set by clitest before a check runs

TINY_GENOME = ">c1\nACGTACGTAC\nACGTAC\n>c2\nACGT\n"


def sanitized():
    name = os.environ.get("TOLVEX_SANITIZER", "")
    return ("a sanitizer build (%s): its shadow memory fits under no cap on the address space" % name) \
        if name else None


def bases(seed, n):
    return random.Random(seed).randbytes(n).translate(bytes(b"ACGT"[b & 3] for b in range(256))).decode()


def records(seed, count, length, prefix="s", case=str.upper):
    return "".join(">%s%d\n%s\n" % (prefix, k, case(bases(seed * 1000 + k, length))) for k in range(count))


def cut_gzip(text, keep=0.5):
    z = gzip.compress(text.encode(), mtime=0)
    return z[:int(len(z) * keep)]


# A peak file long enough that half its gzip stream ends inside a line.
MANY_PEAKS = "".join("c1\t%d\t%d\n" % (k % 5, k % 5 + 10) for k in range(20000))


def bgzip_cut(how):
    """A bgzip genome of 100 records, cut inside a block or just before its
    end-of-file block."""
    def setup(d):
        with open(os.path.join(d, "g.fa"), "w") as f:
            f.write(records(9, 100, 6000, "c"))
        subprocess.run(["bgzip", "g.fa"], cwd=d, check=True)
        path = os.path.join(d, "g.fa.gz")
        size = os.path.getsize(path)
        with open(path, "r+b") as f:
            f.truncate(size // 2 if how == "inside" else size - 28)
    return setup


CASES = [
    # gzip peak and region files cut inside a line: the file is named, not the line.
    dict(name="gzip_peaks_cut_mid_line", args=["--peaks", "p.bed.gz", "--genome", "g.fa", "-o", "out.txt"],
         files={"g.fa": TINY_GENOME, "p.bed.gz": lambda: cut_gzip(MANY_PEAKS)}, status=1, stdout="",
         stderr="Peak file p.bed.gz is truncated or corrupt.\n"),
    dict(name="gzip_regions_cut_mid_line", prog="Vardel", args=["-i", "g.fa", "--regions", "r.bed.gz"],
         files={"g.fa": TINY_GENOME, "r.bed.gz": lambda: cut_gzip(MANY_PEAKS)}, status=1,
         stdout="Region file r.bed.gz is truncated or corrupt.\n"),
    # A bgzip genome without index, cut short: not a fault of its lines.
    dict(name="bgzip_genome_cut_inside_a_block", args=["--peaks", "p.bed", "--genome", "g.fa.gz", "-o", "out.txt"],
         files={"p.bed": "c1\t0\t5\n"}, setup=bgzip_cut("inside"), status=1, stdout="",
         stderr="Genome file g.fa.gz is truncated or corrupt: its bgzip end-of-file block is missing.\n"),
    dict(name="bgzip_genome_cut_at_a_block_end", args=["--peaks", "p.bed", "--genome", "g.fa.gz", "-o", "out.txt"],
         files={"p.bed": "c1\t0\t5\n"}, setup=bgzip_cut("boundary"), status=1, stdout="",
         stderr="Genome file g.fa.gz is truncated or corrupt: its bgzip end-of-file block is missing.\n"),
    dict(name="vardel_regions_bgzip_genome_cut", prog="Vardel", args=["-i", "g.fa.gz", "--regions", "r.bed"],
         files={"r.bed": "c1\t0\t5\n"}, setup=bgzip_cut("inside"), status=1,
         stdout="Genome file g.fa.gz is truncated or corrupt: its bgzip end-of-file block is missing.\n"),
    # A NUL byte in a peak line's chromosome is shown, not the end of the message.
    dict(name="nul_in_peak_line", args=["--peaks", "p.bed", "--genome", "g.fa", "-o", "out.txt"],
         files={"g.fa": TINY_GENOME, "p.bed": b"c1\t0\t5\nc\x001\t0\t5\n"}, status=1, stdout="",
         stderr="Peak file p.bed line 2: chromosome c\\01 is not in genome file g.fa.\n"),
    dict(name="nul_in_region_line", prog="Vardel", args=["-i", "g.fa", "--regions", "r.bed"],
         files={"g.fa": TINY_GENOME, "r.bed": b"\x00c1\t0\t5\n"}, status=1,
         stdout="Region file r.bed line 1: chromosome \\0c1 is not in genome file g.fa.\n"),
    # An endless peak file (one line without end) stops long before the memory fills.
    dict(name="endless_peak_file", args=["--peaks", "/dev/zero", "--genome", "g.fa", "-o", "out.txt"],
         files={"g.fa": TINY_GENOME}, status=1, stdout="",
         stderr="Peak file /dev/zero line 1 is longer than 16 MB: not a BED line.\n"),
]

# --- endless sequence inputs -------------------------------------------------

# Under a cap of 1 GB on the address space a run may hold half of it of one
# file: an endless -i or --control stops there with its own message, not
# "Out of memory." or a kill by the system.
CAP = 1000000000
TOO_LARGE = ("%s sequence file /dev/zero is too large to be held in memory: 476.8 MB of it were read, half of the "
             "memory this run may take, before its end.\n")
CASES += [
    dict(name="endless_input", args=["-i", "/dev/zero", "-o", "out.txt", "-g", "1"], wrap=["prlimit", "--as=%d" % CAP],
         skip=sanitized, status=1, stdout="", stderr=TOO_LARGE % "Input"),
    # On one thread: the other threads' heaps would take a share of the cap
    # that varies from run to run.
    dict(name="endless_control", args=["-i", "in.fa", "--control", "/dev/zero", "--summary", "s.tsv", "-o", "out.txt",
                                       "-g", "1", "-w", "8", "--threads", "1"],
         files={"in.fa": lambda: records(1, 30, 200)}, wrap=["prlimit", "--as=%d" % CAP], skip=sanitized, status=1,
         stdout="", stderr=TOO_LARGE % "Control"),
]

# --- controls with nothing to count -------------------------------------------

STATS = ["-i", "in.fa", "--summary", "s.tsv", "-o", "out.txt", "-g", "1", "-w", "8", "--seed", "1"]
POSITIVE_WINDOWS = 30 * (200 - 8 + 1)


def unusable(name, windows):
    return ("Control sequence file %s has too few usable bases: %d windows of 8 bases without N or masked letters, "
            "under a tenth of the positive sequences' %d.\n" % (name, windows, POSITIVE_WINDOWS))


# 30 records of 200 bases give 5790 windows of 8; controls need 579.
CASES += [
    dict(name="controls_all_n", args=STATS + ["--control", "c.fa"],
         files={"in.fa": lambda: records(1, 30, 200), "c.fa": ">c\n" + "N" * 5000 + "\n"}, status=1, stdout="",
         stderr=unusable("c.fa", 0)),
    dict(name="controls_all_masked", args=STATS + ["--mask-lowercase", "--control", "c.fa"],
         files={"in.fa": lambda: records(1, 30, 200), "c.fa": lambda: records(2, 40, 300, "c", str.lower)}, status=1,
         stdout="", stderr=unusable("c.fa", 0)),
    # Runs of 14 bases between runs of 50 N: 7 windows of 8 each.
    dict(name="controls_mostly_n", args=STATS + ["--control", "c.fa"],
         files={"in.fa": lambda: records(1, 30, 200), "c.fa": ">c\n" + ("ACGTACGTACGTAC" + "N" * 50) * 80 + "\n"},
         status=1, stdout="", stderr=unusable("c.fa", 80 * 7)),
    # A tenth of the positives' windows is enough: 579 windows of 8 exactly.
    dict(name="controls_a_tenth_are_enough", args=STATS + ["--control", "c.fa"],
         files={"in.fa": lambda: records(1, 30, 200), "c.fa": lambda: records(3, 1, 586, "c")}, status=0, stdout="",
         stderr=""),
    dict(name="controls_one_short_of_a_tenth", args=STATS + ["--control", "c.fa"],
         files={"in.fa": lambda: records(1, 30, 200), "c.fa": lambda: records(3, 1, 585, "c")}, status=1, stdout="",
         stderr=unusable("c.fa", 578)),
]

# --- a scan input truncated while it is read ---------------------------------

SCAN_MOTIFS = ("MEME version 4\n\nALPHABET= ACGT\n\nMOTIF m1\nletter-probability matrix: alength= 4 w= 4\n"
               "1 0 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n")


def big_input(path, mb=48):
    line = (bases(7, 4000) + "\n").encode()
    with open(path, "wb") as f:
        for k in range(mb * 1024 * 1024 // (len(line) * 40)):
            f.write(b">s%d\n" % k + line * 40)


def never_a_signal(d, res):
    """The input cut to nothing at moments spread over the first pass: every
    run completes or ends with the read-error message, none by a signal."""
    outcomes = []
    for delay in (0.0, 0.002, 0.005, 0.01, 0.02, 0.04):
        path = os.path.join(d, "t.fa")
        big_input(path)
        p = subprocess.Popen([EXES["Tolvex"], "--scan", "m.meme", "-i", "t.fa", "-o", "/dev/null", "-g", "1",
                              "--threads", "2"], cwd=d, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        time.sleep(delay)
        os.truncate(path, 1000)
        out, err = p.communicate(timeout=120)
        assert p.returncode in (0, 1), (delay, p.returncode, err[:300])
        if p.returncode == 1:
            assert err == b"Can't read input sequence file t.fa.\n", (delay, err[:300])
        outcomes.append(p.returncode)


CASES += [
    dict(name="scan_input_truncated_while_read", args=["--scan", "m.meme", "-i", "s.fa", "-o", "/dev/null", "-g", "1"],
         files={"m.meme": SCAN_MOTIFS, "s.fa": ">s\nACGTACGT\n"}, status=0, stdout="", stderr="",
         check=never_a_signal),
]

# --- many peaks ------------------------------------------------------------------

SEQ_RECORD = 80  # the search's record of a sequence (struct Seq on a 64-bit system)


def record_bytes(length, name_len, width=10):
    """The search's block for a window: its record, both strands' window
    backgrounds (16 bytes a window), both strands' codes, its name."""
    windows = max(0, length - width + 1)
    return (SEQ_RECORD + 16 * windows + 2 * length + name_len + 1 + 15) // 16 * 16


PEAK_COUNT = 200000


def peak_genome():
    g = random.Random(4).randbytes(2000000).translate(bytes(b"ACGT"[b & 3] for b in range(256))).decode()
    return "".join(">chr%d\n" % c + "".join(g[i:i + 60] + "\n" for i in range((c - 1) * 1000000, c * 1000000, 60))
                   for c in (1, 2))


def peak_lines():
    r = random.Random(5)
    out = []
    for k in range(PEAK_COUNT):
        a = r.randrange(0, 999000)
        out.append("chr%d\t%d\t%d\n" % (1 + k % 2, a, a + 200))
    return "".join(out)


def memory_per_peak(d, res):
    """Peak memory at most the search's blocks of the windows (their bases'
    codes and window backgrounds) and 300 bytes a peak beyond them: the
    peak lines, the windows' text and coordinates are not held over."""
    import resource
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss * 1024
    blocks = 0
    for line in peak_lines().splitlines():
        chrom, a, _ = line.split("\t")
        start = int(a) + 100 - 50
        blocks += record_bytes(100, len(">%s:%d-%d" % (chrom, start, start + 100)))
    beyond = (peak - blocks) / PEAK_COUNT
    assert beyond <= 300, "%.0f bytes a peak beyond the blocks (%d MB in all)" % (beyond, peak >> 20)


CASES += [
    dict(name="many_peaks_memory", args=["--peaks", "p.bed", "--genome", "g.fa", "-o", "/dev/null", "-g", "1",
                                         "--threads", "2", "-t", "100", "-s", "10", "-r", "2"],
         files={"g.fa": peak_genome, "p.bed": peak_lines}, skip=sanitized, status=0, stdout="", stderr="",
         check=memory_per_peak),
    # Windows whose records could never fit (20 000 windows of a million
    # bases, 18 bytes a base) are refused with their need before any is cut.
    dict(name="peaks_needing_more_than_the_machine", args=["--peaks", "p.bed", "--genome", "g.fa", "--size", "0",
                                                           "-o", "out.txt", "-g", "1"],
         files={"g.fa": lambda: peak_genome()[:1017000], "p.bed": "chr1\t0\t1000000\n" * 20000}, status=1, stdout="",
         stderr_re=r"20000 peak windows need about 354\.2 GB of memory, more than the [0-9.]+ [MG]B this machine has "
                   r"left for the run \([0-9.]+ [MG]B in all\): give fewer peaks or a smaller --size\.\n"),
]


def endless_motif_file(d):
    """A FIFO fed motif-file lines without end, until the reader stops."""
    path = os.path.join(d, "m.meme")
    os.mkfifo(path)

    def feed():
        chunk = b"0.25 0.25 0.25 0.25\n" * 50000
        try:
            with open(path, "wb") as f:
                while True:
                    f.write(chunk)
        except (BrokenPipeError, OSError):
            pass
    threading.Thread(target=feed, daemon=True).start()


CASES += [
    dict(name="endless_motif_file", args=["--scan", "m.meme", "-i", "in.fa", "-o", "out.txt", "-g", "1"],
         files={"in.fa": ">s\nACGT\n"}, setup=endless_motif_file, wrap=["prlimit", "--as=%d" % CAP], skip=sanitized,
         status=1, stdout="", stderr="Motif file m.meme is too large to be held in memory: 476.8 MB of it were read, "
                                     "half of the memory this run may take, before its end.\n"),
]

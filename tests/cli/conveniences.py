"""Command-line conveniences of both programs: --help, --version, --seed,
gzip input, Vardel --meme-bg and the progress line on a terminal."""
import functools
import gzip
import math
import os
import pty
import re
import subprocess

import vardel_cases as vc

EXES = {}  # set by clitest before a check runs
HERE = os.path.dirname(os.path.abspath(__file__))

with open(os.path.join(HERE, "..", "..", "CMakeLists.txt")) as f:
    VERSION = re.search(r"project\(Tolvex VERSION (\S+)", f.read()).group(1)

BANNER = ("*************************************** \n"
          "*                                     * \n"
          "*         Tolvex Search Result        * \n"
          "*                                     * \n"
          "*************************************** \n\n")
TIME_RE = r"Total time \d+:\d+:\d+\.\n"
SEED_MESSAGE = "Wrong random seed: --seed takes a whole number from 1 to 2147483646.\n"


def no_file(d, name):
    """A failed run puts no output in place."""
    assert not os.path.exists(os.path.join(d, name)), name + " was made"


def gz(text):
    return gzip.compress(text.encode() if isinstance(text, str) else text, mtime=0)


def run(prog, args, cwd):
    return subprocess.run([EXES[prog]] + args, cwd=cwd, capture_output=True, timeout=120)


def without_time(b):
    return re.sub(rb"Total time \d+:\d+:\d+\.\n", b"", b)


# --- --help and --version ---------------------------------------------------

def help_entries(text):
    """{option: its text} of the option lines of a help text ("  -x ..." or
    "  --long ...", continued by lines indented further)."""
    entries, cur = {}, None
    for line in text.splitlines():
        m = re.match(r"  (-\w|--[\w-]+)\b(.*)", line)
        if m:
            cur = m.group(1)
            entries[cur] = m.group(2)
        elif cur and line.startswith("    "):
            entries[cur] += " " + line.strip()
        else:
            cur = None
    return entries


def lists_options(options, defaults):
    def check(d, res):
        entries = help_entries(res.stdout.decode())
        assert sorted(entries) == sorted(options), sorted(entries)
        for opt in options:
            if opt not in ("-i", "-h", "--help-all", "--version"):  # -i is required
                assert "default" in entries[opt], opt
        for opt, value in defaults.items():
            assert "(default %s)" % value in entries[opt], (opt, entries[opt])
        assert "required" in entries["-i"]
    return check


TOLVEX_OPTIONS = ["-" + c for c in "iwtfbsrnogcely"] + ["--meme", "--sites", "--html", "--logos", "--seed", "--threads",
                                                 "--summary", "--control", "--distinct", "--in-sample",
                                                 "--null-runs", "--erase-rounds", "--no-word-seeds",
                                                 "--mask-lowercase", "--shuffle-order",
                                                 "--all-candidates", "--evalue", "--no-dust",
                                                 "--peaks", "--genome", "--rank-by", "--size", "--write-fasta",
                                                 "--sites-bed", "--known", "--scan", "--scan-p", "--scan-bed", "--compare",
                                                 "--scan-summary", "--enrich", "--enrich-tsv", "--centred",
                                                 "-h", "--help-all", "--version"]
TOLVEX_DEFAULTS = {"-w": 10, "-t": 5, "-s": 30, "-r": 5, "-n": 10, "-g": 0, "-l": 1, "--shuffle-order": 3,
                   "--null-runs": 20, "--erase-rounds": 0,
                   "--size": 100}
VARDEL_OPTIONS = ["-i", "-o", "--meme-bg", "--regions", "--fasta", "--threads", "--four-letter", "--seed",
                  "-h", "--version"]

# The groups of Tolvex --help, in order, and the options each shows.
TOLVEX_GROUPS = [
    ("Input", ["-i", "-f", "-b", "--mask-lowercase"]),
    ("Search", ["-w", "-t", "-s", "-r", "--threads"]),
    ("Analysis", ["--summary", "--control", "--distinct", "--in-sample"]),
    ("Outputs", ["-o", "-g", "--meme", "--sites", "--html"]),
    ("Genome", ["--peaks", "--genome", "--size", "--sites-bed"]),
    ("Known motifs", ["--known", "--enrich", "--enrich-tsv"]),
    ("Scanning", ["--scan", "--scan-p", "--scan-bed", "--scan-summary"]),
]


def brief_help(d, res):
    """-h and --help: one screen (at most 40 lines of at most 80 columns),
    the options a user needs in their groups, then the line pointing to
    --help-all and the manual page; the job-mode options are not there."""
    text = res.stdout.decode()
    lines = text.splitlines()
    assert len(lines) <= 40, "%d lines" % len(lines)
    assert all(len(l) <= 80 for l in lines), [l for l in lines if len(l) > 80]
    heads = [l[:-1] for l in lines if re.fullmatch(r"[A-Z][a-z ]+:", l)]
    assert heads == [g for g, _ in TOLVEX_GROUPS], heads
    for group, opts in TOLVEX_GROUPS:
        block = text.split("\n%s:\n" % group)[1].split("\n")
        shown = []
        for l in block:
            m = re.match(r"  (-\w|--[\w-]+)", l)
            if not m:
                break
            shown.append(m.group(1))
        assert shown == opts, (group, shown)
    assert lines[-1] == "Every option: Tolvex --help-all (job mode included); the details: man Tolvex.", lines[-1]
    assert not re.search(r"^  -[ly] ", text, re.M), "job mode in --help"
    assert "  -w N              motif width 4 to 25, or 8,12,16 or 8-20:2 (default 10)\n" in text
    assert run("Tolvex", ["-h"], d).stdout == res.stdout, "-h is not --help"

CASES = [
    dict(name="tolvex_help", prog="Tolvex", args=["--help-all"], status=0, stderr="",
         stdout_re=r"Tolvex %s: .*" % re.escape(VERSION),
         check=lists_options(TOLVEX_OPTIONS, TOLVEX_DEFAULTS)),
    dict(name="tolvex_help_one_screen", prog="Tolvex", args=["--help"], status=0, stderr="",
         stdout_re=r"Tolvex %s: .*" % re.escape(VERSION), check=brief_help),
    dict(name="tolvex_h_after_options", prog="Tolvex", args=["-i", "none.fa", "-h"], status=1, stdout="",
         stderr="Can't open input sequence file.\nnone.fa: No such file or directory\n"),
    dict(name="vardel_help", prog="Vardel", args=["--help"], status=0, stderr="",
         stdout_re=r"Vardel %s: .*" % re.escape(VERSION), check=lists_options(VARDEL_OPTIONS, {})),
    dict(name="vardel_h", prog="Vardel", args=["-h"], status=0, stderr="",
         stdout_re=r"Vardel %s: .*" % re.escape(VERSION), check=lists_options(VARDEL_OPTIONS, {})),
    dict(name="tolvex_version", prog="Tolvex", args=["--version"], status=0, stderr="",
         stdout="Tolvex %s\n" % VERSION),
    dict(name="vardel_version", prog="Vardel", args=["--version"], status=0, stderr="",
         stdout="Vardel %s\n" % VERSION),
    # Options are acted on in order: a bad value before --help is refused.
    dict(name="tolvex_refusal_before_help", prog="Tolvex", args=["-w", "3", "--help"], status=1,
         stdout="", stderr="Wrong motif width input.\n-w takes a whole number from 4 to 25, a list such as 8,12,16 or a range such as 8-20 or 8-20:2; got 3.\n"),
    # --help stops Vardel's options before any file named is emptied.
    dict(name="vardel_help_empties_nothing", prog="Vardel",
         args=["-o", "keep.bg", "--help", "-i", "nothere.fa"], files={"keep.bg": "old\n"},
         status=0, stderr="", stdout_re=r"Vardel .*", unchanged=["keep.bg"]),
    # Captured, then once more with standard output on a full disk.
    dict(name="help_and_version_to_full_disk", prog="Tolvex", args=["--version"], status=0,
         stdout="Tolvex %s\n" % VERSION, check=lambda d, res: full_disk(d)),
]


def full_disk(d):
    for prog in ("Tolvex", "Vardel"):
        for option in ("--help", "--version"):
            with open("/dev/full", "wb") as full:
                p = subprocess.run([EXES[prog], option], cwd=d, stdout=full, stderr=subprocess.PIPE)
            assert p.returncode == 1, (prog, option, p.returncode)
            assert p.stderr == b"Write error: the output could not be written completely.\n", p.stderr

# --- --seed -------------------------------------------------------------------

def park_miller(seed):
    x = seed
    while True:
        k = x // 127773
        x = 16807 * (x - 127773 * k) - 2836 * k
        if x < 0:
            x += 2147483647
        yield x * 4.656612875245797e-10


def threshold_line(texts, seed, width=10):
    """The threshold line when the letters other than ACGT of the texts are
    replaced by bases drawn from the seed (A, T, G, C at 0.25, 0.5, 0.75)."""
    draw = park_miller(seed)
    n = dict.fromkeys("ACGT", 0)
    for t in texts:
        for ch in t:
            c = ch.upper()
            if c not in n:
                x = next(draw)
                c = "A" if x < 0.25 else "T" if x < 0.5 else "G" if x < 0.75 else "C"
            n[c] += 1
    both = {"A": n["A"] + n["T"], "C": n["C"] + n["G"], "G": n["C"] + n["G"], "T": n["A"] + n["T"]}
    total = sum(both.values())
    pm = 0.0
    for b in "ACGT":
        p = math.exp(math.log((both[b] + 2.5e-8) / total))
        pm += p * p
    mm = math.ceil(width * pm + 3 * math.pow(width * pm * (1 - pm), 0.5))
    return "Pm %.4f\tMinimum match (%d/%d)\n" % (pm, mm, width)


# Mostly letters to replace: the background, and so the report, hang on the draws.
N_TEXTS = ["NNNNNNNNNNNNNNNNNNNNACGNNNNNNN", "nnnnRYNNNNNNNNNNNNNNNNNNNNNNNN",
           "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", "TTNNNNNNNN-NNNNNNNNNNNNNNNNNNX",
           "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN"]
N_FA = "".join(">s%d\n%s\n" % (i, t) for i, t in enumerate(N_TEXTS))
SEEDS = (12345, 777)
assert threshold_line(N_TEXTS, SEEDS[0]) != threshold_line(N_TEXTS, SEEDS[1])


def same_report_again(seed, other):
    def check(d, res):
        again = run("Tolvex", ["-i", "n.fa", "--seed", str(seed), "-g", "1"], d)
        assert again.returncode == 0
        assert without_time(again.stderr) == without_time(res.stderr), "second run differs"
        diff = run("Tolvex", ["-i", "n.fa", "--seed", str(other), "-g", "1"], d)
        assert threshold_line(N_TEXTS, other).encode() in diff.stderr, diff.stderr
    return check


for seed, other in (SEEDS, SEEDS[::-1]):
    CASES.append(dict(name="seed_%d_reproducible" % seed, prog="Tolvex",
                      args=["-i", "n.fa", "--seed", str(seed), "-g", "1"], files={"n.fa": N_FA},
                      status=0, stdout="",
                      stderr_re=re.escape(BANNER + threshold_line(N_TEXTS, seed)) + ".*" + TIME_RE,
                      check=same_report_again(seed, other)))
for seed in ("1", "2147483646", "+5"):
    CASES.append(dict(name="seed_accepted_%s" % seed.strip("+"), prog="Tolvex",
                      args=["--seed", seed, "-i", "n.fa", "-g", "1"], files={"n.fa": N_FA},
                      status=0, stdout="",
                      stderr_re=re.escape(BANNER + threshold_line(N_TEXTS, int(seed))) + ".*"))
for i, seed in enumerate(["0", "2147483647", "-3", "12ab", "8.5", "", "x", "99999999999999999999"]):
    CASES.append(dict(name="seed_refused_%d" % i, prog="Tolvex",
                      args=["-i", "n.fa", "--seed", seed], files={"n.fa": N_FA},
                      status=1, stdout="", stderr=SEED_MESSAGE))

# --- gzip input ---------------------------------------------------------------

def lcg_text(records, length, seed):
    """Restricted FASTA from a fixed-seed generator."""
    x, out = seed, []
    for r in range(records):
        line = []
        for _ in range(length):
            x = (x * 6364136223846793005 + 1442695040888963407) % (1 << 64)
            line.append("ACGTNacgtA"[(x >> 33) % 10])
        out.append(">r%d\n%s\n" % (r, "".join(line)))
    return "".join(out)


# The big input, plain and compressed, is made only by the cases that use it:
# the table is loaded once per case, and making it costs more than the rest.
@functools.cache
def big():
    """More than one block of plain and of inflated text."""
    return lcg_text(20, 9000, 11)


@functools.cache
def big_gz():
    return gz(big())


def big_lines():
    return [l for l in big().splitlines() if not l.startswith(">")]


SPLIT = len(vc.FA) // 2 + 3  # inside a sequence line
GZ_BAD_CRC = bytearray(gz(vc.FA))
GZ_BAD_CRC[-8] ^= 1
READ_ERROR = "Could not read input file %s!\n"

def big_expected(d, res):
    """The big input, checked word by word (computed only where needed)."""
    head, model = vc.expected(big_lines())
    assert res.stdout == head.encode(), res.stdout
    with open(os.path.join(d, "m.bg")) as f:
        assert f.read() == model, "model differs"


for name, data, head, model in [
        ("small", gz(vc.FA), vc.HEAD, vc.MODEL),
        ("members", gz(vc.FA[:SPLIT]) + gz("") + gz(vc.FA[SPLIT:]), vc.HEAD, vc.MODEL),
        ("named_fa", gz(vc.FA), vc.HEAD, vc.MODEL)]:
    file = "s.fa" if name == "named_fa" else "s.gz"
    CASES.append(dict(name="vardel_gzip_" + name, prog="Vardel", args=["-i", file, "-o", "m.bg"],
                      files={file: data}, status=0, stdout=head, stderr="", outputs={"m.bg": model}))
CASES += [
    # An empty text has no base, compressed or not.
    dict(name="vardel_gzip_empty", prog="Vardel", args=["-i", "s.gz", "-o", "m.bg"],
         files={"s.gz": gz("")}, status=1, stdout="No bases in input sequence file.\n", stderr="",
         check=lambda d, res: no_file(d, "m.bg")),
    dict(name="vardel_gzip_big", prog="Vardel", args=["-i", "s.gz", "-o", "m.bg"],
         files={"s.gz": big_gz}, status=0, stderr="", check=big_expected),
    dict(name="vardel_gzip_from_pipe", prog="Vardel", args=["-i", "/dev/stdin", "-o", "m.bg"],
         stdin=big_gz, status=0, stderr="", check=big_expected),
    dict(name="vardel_plain_big", prog="Vardel", args=["-i", "s.fa", "-o", "m.bg"],
         files={"s.fa": big}, status=0, stderr="", check=big_expected),
]
for name, data in [("truncated", lambda: big_gz()[:-5]),
                   ("cut_in_half", lambda: big_gz()[:len(big_gz()) // 2]),
                   ("bad_crc", bytes(GZ_BAD_CRC)), ("trailing_text", gz(vc.FA) + b"junk\n"),
                   ("magic_only", b"\x1f\x8b")]:
    CASES.append(dict(name="vardel_gzip_refused_" + name, prog="Vardel",
                      args=["-i", "bad.gz", "-o", "m.bg"], files={"bad.gz": data},
                      status=1, stdout="", stderr=READ_ERROR % "bad.gz"))

# Tolvex: the compressed file gives what the plain file gives.
T_FA = "".join(">t%d\n%s\n" % (i, "".join("ACGT"[(i * 5 + j * j + j // 3) % 4] for j in range(60)))
               for i in range(8))


def same_as_plain(args_plain):
    def check(d, res):
        plain = run("Tolvex", args_plain, d)
        assert plain.returncode == 0
        assert without_time(plain.stderr) == without_time(res.stderr), "gzip and plain differ"
        assert plain.stdout == res.stdout
    return check


CASES += [
    dict(name="tolvex_gzip_input", prog="Tolvex", args=["-i", "t.gz", "-g", "1"],
         files={"t.gz": gz(T_FA), "t.fa": T_FA}, status=0, stdout="",
         stderr_re=re.escape(BANNER) + r"Pm .*" + TIME_RE, check=same_as_plain(["-i", "t.fa", "-g", "1"])),
    # The background's Ns are replaced: the same seed for both runs.
    dict(name="tolvex_gzip_background", prog="Tolvex", args=["-i", "t.fa", "-b", "b.gz", "--seed", "9"],
         files={"t.fa": T_FA, "b.gz": lambda: gz(big()[:20000]) + gz(big()[20000:40000]),
                "b.fa": lambda: big()[:40000]},
         status=0, stderr_re=re.escape(BANNER) + r"Pm .*" + TIME_RE,
         check=same_as_plain(["-i", "t.fa", "-b", "b.fa", "--seed", "9"])),
    dict(name="tolvex_gzip_input_truncated", prog="Tolvex", args=["-i", "bad.gz"],
         files={"bad.gz": gz(T_FA)[:-3]}, status=1, stdout="Read input.\n",
         stderr=BANNER + "Can't read input sequence file bad.gz.\n"),
    dict(name="tolvex_gzip_background_corrupt", prog="Tolvex", args=["-i", "t.fa", "-b", "bad.gz"],
         files={"t.fa": T_FA, "bad.gz": bytes(GZ_BAD_CRC)}, status=1, stdout="Read input.\n",
         stderr=BANNER + "Can't read background sequence file bad.gz.\n"),
]

# --- Vardel --meme-bg -----------------------------------------------------------

def meme_expected(lines):
    """The MEME background of sequence lines, counted word by word on both
    strands; words holding another letter left out."""
    comp = {"A": "T", "C": "G", "G": "C", "T": "A"}
    n = {}
    for line in lines:
        fwd = line.upper()
        rev = "".join(comp.get(c, "N") for c in reversed(fwd))
        for s in (fwd, rev):
            for k in range(1, 5):
                for i in range(len(s) - k + 1):
                    w = s[i:i + k]
                    if all(c in comp for c in w):
                        n[w] = n.get(w, 0) + 1
    out = []
    for k in range(4):
        words = [""]
        for _ in range(k + 1):
            words = [w + b for w in words for b in "ACGT"]
        total = sum(n.get(w, 0) for w in words)
        out.append("# order %d\n" % k)
        out += ["%s %.6e\n" % (w, (n.get(w, 0) + 0.1) / (total + 0.1 * 4 ** (k + 1))) for w in words]
    return "".join(out)


def meme_big(d, res):
    with open(os.path.join(d, "m.meme")) as f:
        assert f.read() == meme_expected(big_lines()), "MEME background differs"


CASES += [
    dict(name="meme_bg_hand_computed", prog="Vardel", args=["-i", "s.fa", "-o", "m.bg", "--meme-bg", "m.meme"],
         files={"s.fa": ">s\nAACN\n"}, status=0, stderr="",
         check=lambda d, res: check_hand(d)),
    dict(name="meme_bg_counts", prog="Vardel", args=["-i", "s.fa", "--meme-bg", "m.meme", "-o", "m.bg"],
         files={"s.fa": vc.FA}, status=0, stdout=vc.HEAD, stderr="",
         outputs={"m.meme": meme_expected(["ACGTN", "acgttgcaAAC"]), "m.bg": vc.MODEL}),
    dict(name="meme_bg_gzip_input", prog="Vardel", args=["-i", "s.gz", "--meme-bg", "m.meme", "-o", "m.bg"],
         files={"s.gz": big_gz}, status=0, stderr="", check=meme_big),
    dict(name="meme_bg_cannot_open", prog="Vardel", args=["-i", "s.fa", "--meme-bg", "no/such/file"],
         files={"s.fa": vc.FA}, status=1, stdout="",
         stderr="Could not open MEME background file!\nno/such/file: No such file or directory\n"),
    dict(name="meme_bg_full_disk", prog="Vardel", args=["-i", "s.fa", "-o", "m.bg", "--meme-bg", "/dev/full"],
         files={"s.fa": vc.FA}, status=1, stdout=vc.HEAD,
         stderr="Write error: the output could not be written completely.\n",
         check=lambda d, res: no_file(d, "m.bg")),
    dict(name="meme_bg_is_the_input", prog="Vardel", args=["-i", "s.fa", "--meme-bg", "s.fa"],
         files={"s.fa": vc.FA}, status=1, stdout="", stderr="Output file s.fa is the input file!\n",
         unchanged=["s.fa"]),
]


# -o and --meme-bg naming one file, in either order and however named, are
# refused when the second is met, before anything is written or emptied.
OLD = "an old file\n"


def hard_link(d):
    os.link(os.path.join(d, "a"), os.path.join(d, "b"))


for case, args, name, files, setup in [
        ("output_then_meme_bg", ["-i", "s.fa", "-o", "x", "--meme-bg", "x"], "x", {"x": OLD}, None),
        ("meme_bg_then_output", ["--meme-bg", "x", "-o", "./x", "-i", "s.fa"], "./x", {"x": OLD}, None),
        ("new_file", ["--meme-bg", "x", "-o", "x", "-i", "s.fa"], "x", {}, None),
        ("hard_link", ["-i", "s.fa", "-o", "a", "--meme-bg", "b"], "b", {"a": OLD}, hard_link)]:
    c = dict(name="meme_bg_named_twice_" + case, prog="Vardel", args=args, files=dict(files, **{"s.fa": vc.FA}),
             status=1, stdout="", stderr="Output file %s is named twice!\n" % name, unchanged=list(files) + ["s.fa"],
             check=lambda d, res: no_hidden(d))
    if setup:
        c["setup"] = setup
    CASES.append(c)


def no_hidden(d):
    assert not [n for n in os.listdir(d) if n.startswith(".")], os.listdir(d)


def check_hand(d):
    with open(os.path.join(d, "m.meme")) as f:
        lines = f.read().splitlines()
    # Worked out by hand: forward AACN, reverse NGTT.
    want = {0: "# order 0", 1: "A 3.281250e-01", 2: "C 1.718750e-01", 6: "AA 1.964286e-01",
            8: "AG 1.785714e-02", 24: "AAC 1.309524e-01", 88: "AAAA 3.906250e-03"}
    assert len(lines) == 344, len(lines)
    for i, text in want.items():
        assert lines[i] == text, (i, lines[i], text)


# --- the progress line ----------------------------------------------------------

def on_terminal(prog, args, cwd):
    """Runs the program with standard output on a pseudo-terminal; returns
    what it wrote there, line ends as the program wrote them."""
    master, slave = pty.openpty()
    p = subprocess.Popen([EXES[prog]] + args, cwd=cwd, stdout=slave, stderr=subprocess.PIPE,
                         stdin=subprocess.DEVNULL)
    os.close(slave)
    out = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the program has closed its side
            break
        if not chunk:
            break
        out += chunk
    os.close(master)
    p.wait(timeout=120)
    return p.returncode, out.replace(b"\r\n", b"\n")


def vardel_progress(d, res):
    """Percent lines, each rewriting the last, wiped at the end, then exactly
    what the captured run wrote."""
    status, out = on_terminal("Vardel", ["-i", "s.gz", "-o", "m.bg"], d)
    assert status == 0
    assert out.startswith(b"\rReading input "), out[:100]
    assert strip_progress(out, b"Reading input") == res.stdout, out[:300]


CASES += [
    dict(name="vardel_progress_on_terminal", prog="Vardel", args=["-i", "s.gz", "-o", "m.bg"],
         files={"s.gz": big_gz}, status=0, stderr="", check=vardel_progress),
]


def strip_progress(out, label):
    """The output without the label's progress lines; fails unless each run
    of them is wiped by blanks as long as its last line."""
    def wipe(m):
        last = m.group(1).split(b"\r")[-1]
        assert len(m.group(2)) == len(last), "the wipe does not cover %r" % last
        shown = [int(x) for x in re.findall(rb"(\d+)%", m.group(1))]
        assert shown == sorted(shown) and shown[-1] <= 100, shown
        return b""
    return re.sub(rb"((?:\r" + re.escape(label) + rb" +\d{1,3}%)+)\r( +)\r", wipe, out)


def tolvex_progress(d, res):
    status, out = on_terminal("Tolvex", ["-i", "t.fa", "-o", "r.txt"], d)
    assert status == 0
    assert re.search(rb"Find candidate motifs\.\n\rFinding candidate motifs +\d+%", out), out
    plain = strip_progress(strip_progress(out, b"Finding candidate motifs"), b"Scanning")
    assert plain == res.stdout, (out, res.stdout)
    status, quiet = on_terminal("Tolvex", ["-i", "t.fa", "-o", "r.txt", "-g", "1"], d)
    assert status == 0 and quiet == b"", quiet


CASES += [
    dict(name="tolvex_progress_on_terminal", prog="Tolvex", args=["-i", "t.fa", "-o", "r.txt"],
         files={"t.fa": T_FA}, status=0, stderr="",
         stdout="Read input.\nFind candidate motifs.\nScan all inputs using candidate motifs.\n"
                "Refine candidate motifs.\nPrint results.\n", check=tolvex_progress),
]

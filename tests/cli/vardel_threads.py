"""Vardel on a generated genome of about 10 MB, big enough to be read in
stretches on several threads: plain, bgzip (compressed in the test itself)
and gzip, restricted and wrapped (ordinary FASTA). Every reading must give
the base-count and chi-square lines and the model of the restricted plain
file read on one thread, and every refusal the same message as there."""
import functools
import gzip
import os
import random
import subprocess

PROG = "Vardel"


@functools.cache
def genome():
    """(restricted, wrapped) text of the same records: lengths from one base
    to 2 MB, soft-masked runs, N runs, one record of a single base."""
    rng = random.Random(20261219)
    table = bytes(b"ACGT"[b & 3] if b >= 24 else b"acgtN"[b % 5] for b in range(256))
    restricted, wrapped = [], []
    lengths = [1, 70, 61, 120] + [rng.randrange(500_000, 2_000_000) for _ in range(9)]
    for i, n in enumerate(lengths):
        seq = rng.randbytes(n).translate(table)
        if rng.random() < 0.5:
            seq = seq[:n // 3] + b"N" * 5000 + seq[n // 3:]
        head = b">chr%d\n" % i
        restricted.append(head + seq + b"\n")
        width = rng.choice([60, 80])
        eol = b"\r\n" if i % 4 == 3 else b"\n"
        wrapped.append(head + eol.join(seq[j:j + width] for j in range(0, len(seq), width)) + eol)
    # Stretches are 4 MB; a file under two is read on one thread.
    assert sum(map(len, restricted)) > 9_000_000
    return b"".join(restricted), b"".join(wrapped)


def bgzip(name):
    def setup(d):
        subprocess.run(["bgzip", "-k", "-@", "2", os.path.join(d, name)], check=True)
    return setup


def reference(d):
    """The restricted plain file on one thread."""
    with open(os.path.join(d, "ref.fa"), "wb") as f:
        f.write(genome()[0])
    res = subprocess.run([EXES["Vardel"], "--threads", "1", "-i", "ref.fa", "-o", "ref.bg"],
                         cwd=d, capture_output=True)
    with open(os.path.join(d, "ref.bg"), "rb") as f:
        return res.returncode, res.stdout, res.stderr, f.read()


def same_as_reference(d, res):
    code, out, err, model = reference(d)
    assert code == 0 and err == b"", (code, err)
    assert res.stdout == out, res.stdout
    with open(os.path.join(d, "m.bg"), "rb") as f:
        assert f.read() == model, "model differs"


def case(name, file, content, args, setup=None):
    c = dict(name=name, args=args + ["-i", file, "-o", "m.bg"],
             files={file.replace(".gz", ""): content}, status=0, stderr="",
             check=same_as_reference)
    if file.endswith(".gz"):
        c["setup"] = bgzip(file[:-3])
    return c


restricted = lambda: genome()[0]
wrapped = lambda: genome()[1]

CASES = [
    case("restricted_plain", "g.fa", restricted, ["--threads", "4"]),
    case("restricted_bgzip", "g.fa.gz", restricted, ["--threads", "4"]),
    case("restricted_bgzip_one_thread", "g.fa.gz", restricted, ["--threads", "1"]),
    case("fasta_plain", "w.fa", wrapped, ["--fasta", "--threads", "4"]),
    case("fasta_plain_one_thread", "w.fa", wrapped, ["--fasta", "--threads", "1"]),
    case("fasta_bgzip", "w.fa.gz", wrapped, ["--fasta", "--threads", "4"]),
    dict(name="fasta_gzip", args=["--fasta", "--threads", "4", "-i", "w.gz", "-o", "m.bg"],
         files={"w.gz": lambda: gzip.compress(wrapped(), 1, mtime=0)}, status=0, stderr="",
         check=same_as_reference),
    # A bgzip file followed by an ordinary gzip member is still gzip: read
    # in order when HTSlib refuses it.
    dict(name="bgzip_then_gzip", args=["--threads", "4", "-i", "cat.gz", "-o", "m.bg"],
         setup=lambda d: joined(d), status=0, stderr="", check=same_as_reference),
]


def joined(d):
    text = restricted()
    cut = text.index(b"\n>", len(text) // 2) + 1
    with open(os.path.join(d, "a"), "wb") as f:
        f.write(text[:cut])
    subprocess.run(["bgzip", os.path.join(d, "a")], check=True)
    with open(os.path.join(d, "a.gz"), "ab") as f:
        f.write(gzip.compress(text[cut:], 1, mtime=0))
    os.rename(os.path.join(d, "a.gz"), os.path.join(d, "cat.gz"))


def with_error(text):
    """The text with a second header late in it, where a stretch of its own
    reads it."""
    at = text.index(b"\n>", len(text) * 3 // 4) + 1
    return text[:at] + b">extra\n" + text[at:]


def refused_alike(args, file):
    def check(d, res):
        one = subprocess.run([EXES["Vardel"], "--threads", "1"] + args + ["-i", file],
                             cwd=d, capture_output=True)
        assert (res.returncode, res.stdout, res.stderr) == (one.returncode, one.stdout, one.stderr), \
            (res.returncode, res.stdout[:200], res.stderr[:200])
        assert res.returncode == 1 and res.stderr, "no refusal"
    return check


def corrupt(d):
    path = os.path.join(d, "g.fa.gz")
    with open(path, "r+b") as f:
        f.seek(os.path.getsize(path) // 2)
        b = f.read(1)
        f.seek(-1, 1)
        f.write(bytes([b[0] ^ 0x55]))


CASES += [
    dict(name="format_error_late", args=["--threads", "4", "-i", "g.fa"],
         files={"g.fa": lambda: with_error(restricted())}, status=1,
         check=refused_alike([], "g.fa")),
    dict(name="format_error_late_bgzip", args=["--threads", "4", "-i", "g.fa.gz"],
         files={"g.fa": lambda: with_error(restricted())}, setup=bgzip("g.fa"), status=1,
         check=refused_alike([], "g.fa.gz")),
    dict(name="bgzip_corrupt", args=["--threads", "4", "-i", "g.fa.gz", "-o", "m.bg"],
         files={"g.fa": restricted}, setup=lambda d: (bgzip("g.fa")(d), corrupt(d)), status=1,
         stdout="", stderr="Could not read input file g.fa.gz!\n",
         check=refused_alike(["-o", "m.bg"], "g.fa.gz")),
]


def not_made(d, name):
    assert not os.path.exists(os.path.join(d, name)), name + " was made"


def cut(where):
    """Cuts the bgzip file: halfway (inside a block), or just before its
    end-of-file block (at a block boundary, the 28-byte end block lost)."""
    def setup(d):
        bgzip("g.fa")(d)
        path = os.path.join(d, "g.fa.gz")
        size = os.path.getsize(path)
        with open(path, "r+b") as f:
            if where == "inside_block":
                f.truncate(size // 2)
            else:
                f.seek(size - 28)
                assert f.read() == bytes.fromhex("1f8b08040000000000ff0600424302001b0003000000000000000000")
                f.truncate(size - 28)
    return setup


# A bgzip file cut short is refused on every thread count, with the message
# of the reading on one thread.
CASES += [
    dict(name="bgzip_cut_%s_%d_threads" % (where, n), args=["--threads", str(n), "-i", "g.fa.gz", "-o", "m.bg"],
         files={"g.fa": restricted}, setup=cut(where), status=1, stdout="",
         stderr="Could not read input file g.fa.gz!\n",
         check=lambda d, res: not_made(d, "m.bg"))
    for where in ("inside_block", "at_block_boundary") for n in (1, 2, 4)
]


# --four-letter: the drawn bases come in file order whatever the threads and
# the compression, so every reading gives the model of the restricted plain
# file read on one thread from the same seed.
def four_letter(text):
    """The text with every record's first letter a base (a record that
    starts with N would leave its header waiting in the mode)."""
    import re
    return re.sub(rb"(>[^\n]*\n)[Nn]", rb"\1A", text)


def same_as_four_letter_reference(d, res):
    with open(os.path.join(d, "ref4.fa"), "wb") as f:
        f.write(four_letter(genome()[0]))
    one = subprocess.run([EXES["Vardel"], "--four-letter", "--seed", "77", "--threads", "1",
                          "-i", "ref4.fa", "-o", "ref4.bg"], cwd=d, capture_output=True)
    assert one.returncode == 0 and one.stdout == b"" and one.stderr == b"", one
    assert res.stdout == b"", res.stdout[:200]
    with open(os.path.join(d, "ref4.bg"), "rb") as a, open(os.path.join(d, "m.bg"), "rb") as b:
        assert a.read() == b.read(), "model differs"


def case4(name, file, content, args):
    c = case(name, file, content, ["--four-letter", "--seed", "77"] + args)
    c["check"] = same_as_four_letter_reference
    return c


CASES += [
    case4("four_letter_plain", "g.fa", lambda: four_letter(restricted()), ["--threads", "4"]),
    case4("four_letter_plain_eight", "g.fa", lambda: four_letter(restricted()), ["--threads", "8"]),
    case4("four_letter_bgzip", "g.fa.gz", lambda: four_letter(restricted()), ["--threads", "4"]),
    case4("four_letter_bgzip_one_thread", "g.fa.gz", lambda: four_letter(restricted()),
          ["--threads", "1"]),
    case4("four_letter_fasta", "w.fa", lambda: four_letter(wrapped()), ["--fasta", "--threads", "4"]),
    dict(name="four_letter_gzip", args=["--four-letter", "--seed", "77", "--threads", "4",
                                        "-i", "g.gz", "-o", "m.bg"],
         files={"g.gz": lambda: gzip.compress(four_letter(restricted()), 1, mtime=0)}, status=0,
         stderr="", check=same_as_four_letter_reference),
    # A record starting with N late in the file: refused alike on 4 threads.
    dict(name="four_letter_format_error_late", args=["--four-letter", "--threads", "4", "-i", "g.fa"],
         files={"g.fa": lambda: with_error(four_letter(restricted())).replace(b">extra\n", b">x\nNN\n")},
         status=1, check=refused_alike(["--four-letter"], "g.fa")),
]

"""Outputs through symbolic links and the genome's index files: a link that
another user may have planted in a shared sticky folder is never followed;
any other link is followed and its file replaced whole or not at all; an
index name that is a dangling link, an empty index and an index older than
its genome (or whose offsets do not fit it) are made again where they can
be written and refused, naming the index, where they cannot; no output may
be one of the genome's index files."""
import os
import stat
import subprocess
import time

from vardel_cases import expected

PROG = "Tolvex"
EXES = {}  # set by clitest before a check runs

GENOME = ">c1\nACGTACGTAC\nACGTAC\n>c2\nACGT\n"
FAI = "c1\t16\t4\t10\t11\nc2\t4\t26\t4\t5\n"  # what samtools faidx makes of GENOME
# GENOME edited: a record before c1 and c1's bases changed, c2 as it was.
EDITED = ">c0\nTTTTTTTTTT\n>c1\nGGGGCCCCAA\nTTTTTT\n>c2\nACGT\n"
PEAKS = "c1\t0\t16\n"
WINDOW_OF_EDITED = ">c1:0-16\nGGGGCCCCAATTTTTT\n"
TOLVEX = ["--peaks", "p.bed", "--genome", "g.fa", "--size", "0", "--write-fasta", "w.fa", "-w", "6", "-t", "1",
          "-s", "1", "-r", "1", "--seed", "1", "-g", "1", "-o", "out.txt"]
SECRET = "root's own file\n"
OTHER_USER = 54321


def as_root_only():
    return None if os.geteuid() == 0 else "making a link of another user needs root"


def text(d, name):
    with open(os.path.join(d, name)) as f:
        return f.read()


def hidden(d, where="."):
    return sorted(n for n in os.listdir(os.path.join(d, where)) if n.startswith("."))


# --- links another user may have planted -----------------------------------

def planted(link, to):
    """A sticky folder everyone may write ("shared", like /tmp) holding a link
    owned by another user, leading to a file of ours ("private/secret") or to
    a name not made yet ("private/made")."""
    def setup(d):
        os.mkdir(os.path.join(d, "shared"))
        os.chmod(os.path.join(d, "shared"), 0o1777)
        os.mkdir(os.path.join(d, "private"), 0o700)
        with open(os.path.join(d, "private", "secret"), "w") as f:
            f.write(SECRET)
        os.symlink("../private/" + to, os.path.join(d, "shared", link))
        os.lchown(os.path.join(d, "shared", link), OTHER_USER, OTHER_USER)
    return setup


def private_untouched(d, res):
    assert text(d, "private/secret") == SECRET, "the link's file was written"
    assert sorted(os.listdir(os.path.join(d, "private"))) == ["secret"], os.listdir(os.path.join(d, "private"))
    assert hidden(d, "shared") == [], hidden(d, "shared")


def link_refused(name, prog, args, link, to="secret"):
    message = "Output file shared/%s is a symbolic link owned by another user in a shared folder.\n" % link
    return dict(name=name, prog=prog, args=args, files={"in.fa": ">s\nACGTACGTTGCA\n"}, setup=planted(link, to),
                skip=as_root_only, status=1, stdout="", stderr=message, check=private_untouched)


RUN = ["-i", "in.fa", "-w", "6", "-g", "1"]
CASES = [
    link_refused("planted_report", "Tolvex", RUN + ["-o", "shared/r.txt"], "r.txt"),
    link_refused("planted_sites", "Tolvex", RUN + ["-o", "out.txt", "--sites", "shared/s.tsv"], "s.tsv"),
    link_refused("planted_html_dangling", "Tolvex", RUN + ["-o", "out.txt", "--html", "shared/r.html"], "r.html",
                 to="made"),
    link_refused("planted_vardel_model", "Vardel", ["-i", "in.fa", "-o", "shared/m.bg"], "m.bg"),
    link_refused("planted_vardel_meme_bg", "Vardel", ["-i", "in.fa", "--meme-bg", "shared/b.meme"], "b.meme",
                 to="made"),
]


# --- links followed: whole or nothing ---------------------------------------

OLD = "old site table\n" * 400


def link_into_sub(d):
    os.mkdir(os.path.join(d, "sub"))
    with open(os.path.join(d, "sub", "real.tsv"), "w") as f:
        f.write(OLD)
    os.symlink("sub/real.tsv", os.path.join(d, "link.tsv"))


def left_whole(d, res):
    assert text(d, "sub/real.tsv") == OLD, "the link's file is half-written"
    assert os.path.islink(os.path.join(d, "link.tsv"))
    assert hidden(d) == [] and hidden(d, "sub") == [], (hidden(d), hidden(d, "sub"))


def replaced_whole(d, res):
    got = text(d, "sub/real.tsv")
    assert got.startswith("seq\t") or got.startswith("#"), got[:200]
    assert OLD not in got
    assert os.path.islink(os.path.join(d, "link.tsv"))
    assert hidden(d) == [] and hidden(d, "sub") == [], (hidden(d), hidden(d, "sub"))


# A site table over 2000 bytes, the files' size capped at 2000 bytes: the
# write fails part way (SIGXFSZ ends the run).
BIG_INPUT = "".join(">s%d\n%s\n" % (k, "ACGTACGTTGCAAGCT" * 8) for k in range(20))
CASES += [
    dict(name="link_target_kept_when_the_write_fails", args=["-i", "in.fa", "-w", "6", "-g", "1", "-o", "/dev/null",
                                                             "--sites", "link.tsv"],
         wrap=["prlimit", "--fsize=2000"], files={"in.fa": BIG_INPUT}, setup=link_into_sub,
         status=-25, stdout="", check=left_whole),
    dict(name="link_target_replaced_when_complete", args=["-i", "in.fa", "-w", "6", "-g", "1", "-o", "/dev/null",
                                                          "--sites", "link.tsv"],
         files={"in.fa": BIG_INPUT}, setup=link_into_sub, status=0, stdout="", stderr="", check=replaced_whole),
]


# --- the genome's index -----------------------------------------------------

def samtools_fai(d, name="g.fa"):
    subprocess.run(["samtools", "faidx", name], cwd=d, check=True)


def older(d, name, seconds=10):
    t = time.time() - seconds
    os.utime(os.path.join(d, name), (t, t))


def index_right(fai_name="g.fa.fai", window=WINDOW_OF_EDITED):
    def check(d, res):
        assert text(d, "w.fa") == window, text(d, "w.fa")
        with open(os.path.join(d, "ref.fa"), "w") as f:
            f.write(text(d, "g.fa"))
        samtools_fai(d, "ref.fa")
        assert text(d, fai_name) == text(d, "ref.fa.fai"), text(d, fai_name)
        assert hidden(d) == [], hidden(d)
        again = subprocess.run([EXES["Tolvex"]] + TOLVEX, cwd=d, capture_output=True, timeout=60)
        assert again.returncode == 0 and again.stderr == b"", again.stderr
    return check


def dangling_index(d):
    os.symlink("idx/g.fai", os.path.join(d, "g.fa.fai"))
    os.mkdir(os.path.join(d, "idx"))


def stale_index(d):
    """The index of the genome before it was edited, older than it."""
    with open(os.path.join(d, "g.fa.fai"), "w") as f:
        f.write(FAI)
    older(d, "g.fa.fai")


def older_right_index(d):
    """The genome's own index, but older than it (the genome touched since)."""
    samtools_fai(d)
    older(d, "g.fa.fai")


def index_made_again(d, res):
    assert os.stat(os.path.join(d, "g.fa.fai")).st_mtime >= os.stat(os.path.join(d, "g.fa")).st_mtime, \
        "the older index was kept"
    index_right()(d, res)


def misfit_index(d):
    """The old genome's index, written after the genome was edited."""
    with open(os.path.join(d, "g.fa.fai"), "w") as f:
        f.write(FAI)
    older(d, "g.fa", 10)


def edited_bgzip(d):
    """The bgzip genome and its index, then the genome edited and compressed
    again: both indexes are older than it."""
    with open(os.path.join(d, "g.fa"), "w") as f:
        f.write(GENOME)
    subprocess.run(["bgzip", "-f", "g.fa"], cwd=d, check=True)
    samtools_fai(d, "g.fa.gz")
    older(d, "g.fa.gz.fai")
    older(d, "g.fa.gz.gzi")
    with open(os.path.join(d, "g.fa"), "w") as f:
        f.write(EDITED)
    subprocess.run(["bgzip", "-f", "g.fa"], cwd=d, check=True)


def windows_of_edited_bgzip(d, res):
    assert text(d, "w.fa") == WINDOW_OF_EDITED, text(d, "w.fa")
    assert not os.path.exists(os.path.join(d, "g.fa"))
    os.mkdir(os.path.join(d, "ref"))
    with open(os.path.join(d, "ref", "g.fa"), "w") as f:
        f.write(EDITED)
    subprocess.run(["bgzip", "g.fa"], cwd=os.path.join(d, "ref"), check=True)
    samtools_fai(os.path.join(d, "ref"), "g.fa.gz")
    for ext in (".fai", ".gzi"):
        with open(os.path.join(d, "g.fa.gz" + ext), "rb") as a, open(os.path.join(d, "ref", "g.fa.gz" + ext), "rb") as b:
            assert a.read() == b.read(), ext


def as_nobody(d):
    """Another user than the files' owner runs the program (root ignores a
    folder's permissions): the folder is opened to it, the genome's kept."""
    os.chmod(d, 0o777)
    os.mkdir(os.path.join(d, "ro"))
    for name in ("g.fa", "g.fa.fai"):
        os.rename(os.path.join(d, name), os.path.join(d, "ro", name))
    os.chmod(os.path.join(d, "ro"), 0o555)


def not_writable(setup):
    def both(d):
        setup(d)
        as_nobody(d)
    return both


NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
STALE_REFUSED = ("Index ro/g.fa.fai does not match genome file ro/g.fa (it is older, or its offsets do not fit) "
                 "and cannot be rewritten: index the genome again (samtools faidx ro/g.fa).\n")


def nobody_wrap():
    return NOBODY if os.geteuid() == 0 else []


def index_kept(d, res):
    assert text(d, "ro/g.fa.fai") == FAI, "the index was changed"


def regions_expected():
    return expected(["GGGGCCCCAATTTTTT", "ACGT"])


CASES += [
    # A dangling link as the index's name: the index is made where it leads,
    # whole, and every later run reads it.
    dict(name="index_name_dangling_link", args=TOLVEX, files={"g.fa": EDITED, "p.bed": PEAKS}, setup=dangling_index,
         status=0, stdout="", stderr="", check=index_right("idx/g.fai")),
    # An empty index (left by an earlier fault) is made again.
    dict(name="index_empty_made_again", args=TOLVEX, files={"g.fa": EDITED, "p.bed": PEAKS, "g.fa.fai": ""},
         status=0, stdout="", stderr="", check=index_right()),
    # Made before the genome was edited: older than it, or not fitting it.
    dict(name="index_before_edit_made_again", args=TOLVEX, files={"g.fa": EDITED, "p.bed": PEAKS}, setup=stale_index,
         status=0, stdout="", stderr="", check=index_right()),
    dict(name="index_older_made_again", args=TOLVEX, files={"g.fa": EDITED, "p.bed": PEAKS},
         setup=older_right_index, status=0, stdout="", stderr="", check=index_made_again),
    dict(name="index_misfit_made_again", args=TOLVEX, files={"g.fa": EDITED, "p.bed": PEAKS}, setup=misfit_index,
         status=0, stdout="", stderr="", check=index_right()),
    dict(name="index_bgzip_older_made_again", args=[a.replace("g.fa", "g.fa.gz") for a in TOLVEX],
         files={"p.bed": PEAKS}, setup=edited_bgzip, status=0, stdout="", stderr="", check=windows_of_edited_bgzip),
    dict(name="vardel_regions_index_made_again", prog="Vardel", args=["-i", "g.fa", "--regions", "r.bed", "-o", "m.bg"],
         files={"g.fa": EDITED, "r.bed": "c1\t0\t16\nc2\t0\t4\n"}, setup=stale_index, status=0, stderr="",
         stdout=lambda: regions_expected()[0], outputs={"m.bg": lambda: regions_expected()[1], "g.fa.fai":
                                                        "c0\t10\t4\t10\t11\nc1\t16\t19\t10\t11\nc2\t4\t41\t4\t5\n"}),
    # Where the index cannot be written, it is refused by name, the peaks never blamed.
    dict(name="index_older_not_writable", args=[a.replace("g.fa", "ro/g.fa") for a in TOLVEX[:-1]] + ["/dev/null"],
         wrap=nobody_wrap, files={"g.fa": EDITED, "p.bed": PEAKS}, setup=not_writable(stale_index), status=1,
         stdout="", stderr=STALE_REFUSED, check=index_kept),
    dict(name="index_misfit_not_writable", args=[a.replace("g.fa", "ro/g.fa") for a in TOLVEX[:-1]] + ["/dev/null"],
         wrap=nobody_wrap, files={"g.fa": EDITED, "p.bed": PEAKS}, setup=not_writable(misfit_index), status=1,
         stdout="", stderr=STALE_REFUSED, check=index_kept),
    dict(name="vardel_regions_index_not_writable", prog="Vardel", args=["-i", "ro/g.fa", "--regions", "r.bed"],
         wrap=nobody_wrap, files={"g.fa": EDITED, "r.bed": "c1\t0\t16\n"}, setup=not_writable(misfit_index),
         status=1, stdout=STALE_REFUSED, check=index_kept),
]


# --- no output over an index --------------------------------------------------

def indexed(d):
    samtools_fai(d)


def indexed_bgzip(d):
    subprocess.run(["bgzip", "-k", "g.fa"], cwd=d, check=True)
    samtools_fai(d, "g.fa.gz")


def index_unchanged(*names):
    def check(d, res):
        with open(os.path.join(d, "keep", "g.fa.fai")) as f:
            want = f.read()
        for n in names:
            got = text(d, n)
            assert got == want or n.endswith(".gzi"), (n, got)
    return check


def not_made(d, name):
    assert not os.path.exists(os.path.join(d, name)), name + " was made"
    assert hidden(d) == [], hidden(d)


def keep_copy(setup):
    def both(d):
        setup(d)
        os.mkdir(os.path.join(d, "keep"))
        with open(os.path.join(d, "keep", "g.fa.fai"), "w") as f:
            f.write(text(d, "g.fa.fai"))
    return both


PEAK_RUN = ["--peaks", "p.bed", "--genome", "g.fa", "-w", "6", "-g", "1"]
CLASH = "Output file %s is an input file.\n"
CASES += [
    dict(name="index_as_" + what, args=(PEAK_RUN + extra) if first else (extra + PEAK_RUN),
         files={"g.fa": GENOME, "p.bed": PEAKS}, setup=keep_copy(indexed), status=1, stdout="",
         stderr=CLASH % extra[1], check=index_unchanged("g.fa.fai"))
    for what, extra, first in [("report", ["-o", "g.fa.fai"], True), ("report_before_genome", ["-o", "g.fa.fai"], False),
                               ("write_fasta", ["--write-fasta", "g.fa.fai"], True),
                               ("html", ["--html", "./g.fa.fai"], True), ("summary", ["--summary", "g.fa.fai"], False)]
] + [
    # The index not made yet is the run's to make: no output may take its name.
    dict(name="index_not_made_yet_as_write_fasta", args=PEAK_RUN + ["--write-fasta", "g.fa.fai"],
         files={"g.fa": GENOME, "p.bed": PEAKS}, status=1, stdout="", stderr=CLASH % "g.fa.fai",
         check=lambda d, res: not_made(d, "g.fa.fai")),
    dict(name="index_bgzip_gzi_as_sites", args=["--peaks", "p.bed", "--genome", "g.fa.gz", "--sites", "g.fa.gz.gzi",
                                               "-w", "6", "-g", "1"],
         files={"g.fa": GENOME, "p.bed": PEAKS}, setup=indexed_bgzip, status=1, stdout="",
         stderr=CLASH % "g.fa.gz.gzi"),
    dict(name="vardel_index_as_model", prog="Vardel", args=["-i", "g.fa", "--regions", "r.bed", "-o", "g.fa.fai"],
         files={"g.fa": GENOME, "r.bed": PEAKS}, setup=keep_copy(indexed), status=1, stdout="",
         stderr="Output file g.fa.fai is the input file!\n", check=index_unchanged("g.fa.fai")),
    dict(name="vardel_index_as_meme_bg", prog="Vardel", args=["--meme-bg", "g.fa.fai", "-i", "g.fa", "--regions",
                                                              "r.bed"],
         files={"g.fa": GENOME, "r.bed": PEAKS}, setup=keep_copy(indexed), status=1, stdout="",
         stderr="Output file g.fa.fai is the input file!\n", check=index_unchanged("g.fa.fai")),
]

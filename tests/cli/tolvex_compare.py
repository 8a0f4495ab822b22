"""Command-line cases of compare mode (--compare): each motif of each file
against every other file, its best match there; the same motifs in two
formats find themselves, a reverse complement is found on the reverse
strand; and the refusals."""
import os

from tolvex_scan import motif_file

PROG = "Tolvex"


def counts(name, word):
    return ">%s\n" % name + "".join(
        "%s [%s]\n" % (b, " ".join("17" if c == b else "1" for c in word)) for b in "ACGT")


HEADER = ("file\tmotif_id\tmotif_name\tother_file\tmatch_id\tmatch_name\tp-value\tE\tsimilarity\toffset\t"
          "strand\toverlap")


def table(d):
    with open(os.path.join(d, "cmp.tsv")) as f:
        lines = f.read().splitlines()
    assert lines[0].startswith("# Tolvex ") and lines[1].startswith("# command: Tolvex --compare"), lines[:2]
    body = [l for l in lines if not l.startswith("#")]
    assert body[0] == HEADER, body[0]
    return [dict(zip(HEADER.split("\t"), l.split("\t"))) for l in body[1:]]


def formats_find_themselves(d, res):
    rows = table(d)
    # 6 motifs each way between the two files.
    assert len(rows) == 12, len(rows)
    for r in rows:
        assert r["match_id"] == r["motif_id"], r
        assert (r["strand"], r["offset"]) == ("forward", "0"), r
        assert float(r["E"]) < 1e-3, r


def no_dash_file(d, res):
    assert not os.path.exists(os.path.join(d, "-")), "a file named - was made"


def reverse_found(d, res):
    rows = {(r["file"], r["motif_id"]): r for r in table(d)}
    assert len(rows) == 3, rows
    r = rows[("a.jaspar", "fwd")]
    assert (r["match_id"], r["strand"], r["offset"]) == ("rc", "reverse", "0"), r
    assert float(r["E"]) < 0.01, r
    # The unrelated motif's best match is no match worth the name.
    assert float(rows[("a.jaspar", "other")]["E"]) > 0.05, rows[("a.jaspar", "other")]


COMPARE_ALONE = ("Option --compare reads only motif files: -i, --peaks, --scan, --known, --enrich and the "
                 "search's outputs are not used with it.\n")

CASES = [
    dict(name="same_motifs_two_formats",
         files={"k.meme": motif_file("known.meme"), "k.jaspar": motif_file("known.jaspar")},
         args=["--compare", "k.meme", "--compare", "k.jaspar", "-o", "cmp.tsv"], status=0, stdout="",
         stderr="", check=formats_find_themselves),
    dict(name="reverse_complement_on_the_reverse_strand",
         files={"a.jaspar": counts("fwd", "TTGACGCATG") + counts("other", "CCCCAAAAGG"),
                "b.jaspar": counts("rc", "CATGCGTCAA")},
         args=["--compare", "a.jaspar", "--compare", "b.jaspar", "-o", "cmp.tsv"], status=0, stdout="",
         stderr="", check=reverse_found),
    dict(name="table_on_standard_output_by_default",
         files={"a.jaspar": counts("fwd", "TTGACGCATG"), "b.jaspar": counts("rc", "CATGCGTCAA")},
         args=["--compare", "a.jaspar", "--compare", "b.jaspar"], status=0, stderr="",
         stdout_re=r"# Tolvex [^\n]*\n# command: [^\n]*\n#[^\n]*\n" + HEADER.replace("\t", r"\t") +
                   r"\na\.jaspar\tfwd\tNA\tb\.jaspar\trc\tNA\t[^\n]*\treverse\t10\n"
                   r"b\.jaspar\trc\tNA\ta\.jaspar\tfwd\tNA\t[^\n]*\treverse\t10\n"),
    # Refusals: one line, exit 1, nothing written.
    dict(name="one_file_refused", files={"a.jaspar": counts("fwd", "TTGACGCATG"), "cmp.tsv": "old table\n"},
         args=["--compare", "a.jaspar", "-o", "cmp.tsv"], status=1, stdout="",
         stderr="Option --compare needs two motif files or more.\n", unchanged=["cmp.tsv"]),
    # The table replaces an old -o file once whole; -o - is standard output.
    dict(name="old_table_replaced",
         files={"a.jaspar": counts("fwd", "TTGACGCATG") + counts("other", "CCCCAAAAGG"),
                "b.jaspar": counts("rc", "CATGCGTCAA"), "cmp.tsv": "old table\n"},
         args=["--compare", "a.jaspar", "--compare", "b.jaspar", "-o", "cmp.tsv"], status=0, stdout="",
         stderr="", check=reverse_found),
    dict(name="table_to_dash",
         files={"a.jaspar": counts("fwd", "TTGACGCATG"), "b.jaspar": counts("rc", "CATGCGTCAA")},
         args=["--compare", "a.jaspar", "--compare", "b.jaspar", "-o", "-"], status=0, stderr="",
         stdout_re=r"# Tolvex [^\n]*\n# command: [^\n]*\n#[^\n]*\n" + HEADER.replace("\t", r"\t") + r"\n.*",
         check=no_dash_file),
    dict(name="input_refused_with_compare",
         files={"a.jaspar": counts("fwd", "TTGACGCATG"), "in.fa": ">s\nACGTACGTACGT\n"},
         args=["--compare", "a.jaspar", "--compare", "a.jaspar", "-i", "in.fa"], status=1, stdout="",
         stderr=COMPARE_ALONE),
    dict(name="enrich_refused_with_compare", files={"a.jaspar": counts("fwd", "TTGACGCATG")},
         args=["--compare", "a.jaspar", "--compare", "a.jaspar", "--enrich", "a.jaspar"], status=1, stdout="",
         stderr=COMPARE_ALONE),
    dict(name="unreadable_motif_file", files={"a.jaspar": counts("fwd", "TTGACGCATG")},
         args=["--compare", "a.jaspar", "--compare", "none.meme"], status=1, stdout="",
         stderr="Can't open motif file none.meme.\n"),
]

"""One table of every sample's distinct motifs: its E, the share of the
sequences that hold it, its best known match, and the other samples that hold
a similar motif (from Tolvex --compare over the samples' MEME files).

    across_samples.py --comparisons CMP.tsv --out OUT.tsv --similar-e 0.05 \
        --samples A B --summaries A/summary.tsv B/summary.tsv --memes A/motifs.meme B/motifs.meme
"""
import argparse
import csv
import re
import sys


def read_table(path):
    """Rows of a tab-separated table whose # lines come first; and those lines."""
    with open(path, newline="") as f:
        lines = f.read().splitlines()
    notes = [l for l in lines if l.startswith("#")]
    rows = list(csv.DictReader([l for l in lines if not l.startswith("#")], delimiter="\t"))
    return rows, notes


def meme_ids(path):
    with open(path) as f:
        return [l.split()[1] for l in f if l.startswith("MOTIF ")]


def counted(notes):
    """The number of sequences the hits are counted on, from the '# counted:' line."""
    for note in notes:
        m = re.match(r"# counted: \D*(\d+)", note)
        if m:
            return int(m.group(1))
    return None


def distinct_rows(summary, ids):
    """The summary row of each MEME motif: its representative with the same consensus."""
    rows, notes = read_table(summary)
    total = counted(notes)
    reps = [r for r in rows if r.get("representative", "yes") == "yes"]
    out, used = [], set()
    for motif in ids:
        consensus = motif.split("-", 1)[1] if "-" in motif else motif
        row = next((i for i, r in enumerate(reps) if i not in used and r["consensus"] == consensus), None)
        if row is None:
            sys.exit(f"{summary}: no distinct motif {consensus} for MEME motif {motif}")
        used.add(row)
        out.append((motif, reps[row], total))
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--comparisons", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--similar-e", type=float, default=0.05)
    ap.add_argument("--samples", nargs="+", required=True)
    ap.add_argument("--summaries", nargs="+", required=True)
    ap.add_argument("--memes", nargs="+", required=True)
    a = ap.parse_args()
    if not len(a.samples) == len(a.summaries) == len(a.memes):
        sys.exit("--samples, --summaries and --memes must name as many files each")
    sample_of = dict(zip(a.memes, a.samples))
    similar = {}
    cmp_rows, _ = read_table(a.comparisons)
    for r in cmp_rows:
        if r["E"] == "NA" or float(r["E"]) >= a.similar_e:
            continue
        key = (sample_of[r["file"]], r["motif_id"])
        similar.setdefault(key, []).append(f"{sample_of[r['other_file']]}:{r['match_id']} ({r['E']})")
    out = ["sample\tmotif\tconsensus\twidth\tE\tshare\tknown_match\tknown_name\tknown_E\tsimilar_in\n"]
    for sample, summary, meme in zip(a.samples, a.summaries, a.memes):
        for motif, r, total in distinct_rows(summary, meme_ids(meme)):
            share = f"{int(r['hits']) / total:.3f}" if total and r.get("hits", "NA") != "NA" else "NA"
            found = similar.get((sample, motif))
            out.append("\t".join([sample, motif, r["consensus"], r["width"], r["E"], share,
                                  r.get("known_match", "NA"), r.get("known_name", "NA"), r.get("known_E", "NA"),
                                  ", ".join(found) if found else "NA"]) + "\n")
    with open(a.out, "w") as f:
        f.writelines(out)


if __name__ == "__main__":
    main()

"""The genome outside every peak, as BED: what the background of a genome's
samples is counted on, so that the sites of the peaks do not enter it.

    outside_peaks.py GENOME.fai OUT.bed PEAKS...

Peak files are BED or narrowPeak, plain or gzip; track, browser and # lines
are skipped. A peak on a chromosome the index does not hold is an error.
"""
import gzip
import sys


def read_index(path):
    lengths = {}
    with open(path) as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) >= 2:
                lengths[fields[0]] = int(fields[1])
    return lengths


def read_peaks(path, lengths, into):
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt") as f:
        for n, line in enumerate(f, start=1):
            if not line.strip() or line.startswith(("#", "track", "browser")):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 3:
                sys.exit(f"{path} line {n}: a peak needs chromosome, start and end")
            chrom, start, end = fields[0], int(fields[1]), int(fields[2])
            if chrom not in lengths:
                sys.exit(f"{path} line {n}: chromosome {chrom} is not in the genome's index")
            into.setdefault(chrom, []).append((max(0, start), min(lengths[chrom], end)))


def outside(lengths, peaks):
    for chrom, length in lengths.items():
        at = 0
        for start, end in sorted(peaks.get(chrom, [])):
            if start > at:
                yield chrom, at, start
            at = max(at, end)
        if at < length:
            yield chrom, at, length


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: outside_peaks.py GENOME.fai OUT.bed PEAKS...")
    lengths = read_index(argv[0])
    peaks = {}
    for path in argv[2:]:
        read_peaks(path, lengths, peaks)
    rows = [f"{c}\t{s}\t{e}\n" for c, s, e in outside(lengths, peaks)]
    if not rows:
        sys.exit("the peaks cover the whole genome: nothing is left for the background")
    with open(argv[1], "w") as f:
        f.writelines(rows)


if __name__ == "__main__":
    main(sys.argv[1:])

"""The lines of the extra outputs that name the run (version, command line,
seed, background): two runs with other output names or thread counts differ
in them and only in them."""
import re

LINE = re.compile(rb"^(# Tolvex |# command: |<tr><th>Command line</th>|<desc>Tolvex ).*\n?", re.M)


def without_provenance(b):
    return LINE.sub(b"", b)


def same_run(a, b):
    """Two texts (str or bytes) alike but for the lines that name the run."""
    enc = lambda x: x.encode() if isinstance(x, str) else x
    return without_provenance(enc(a)) == without_provenance(enc(b))

#!/usr/bin/env python3
"""The tests `make tsan` runs are named where the guide lists them.

The Makefile selects them with one regular expression (TSAN_TESTS), its
families joined by "|", and leaves out TSAN_SKIPPED. Each family must match
at least one test of this build (a renamed test would otherwise drop out of
the ThreadSanitizer run without a word), TSAN_SKIPPED must match a test
that TSAN_TESTS selects, and docs/developer.md must name each family, as
`finder.FastRead.*` for ^finder\\.FastRead\\. (the list is the guide's).

  python3 tsan_tests.py SOURCE_ROOT CTEST BUILD_DIR
  python3 tsan_tests.py --self-test   (each kind of drift is caught)
"""
import re
import subprocess
import sys


def makefile_value(text, name):
    m = re.search(r"^%s\s*=\s*(.*)$" % name, text, re.M)
    if not m:
        raise SystemExit("Makefile: no %s" % name)
    return m.group(1).strip().replace("$$", "$")


def split_top(s):
    """The alternatives of s at bracket depth 0."""
    parts, depth, cur = [], 0, ""
    for c in s:
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        if c == "|" and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += c
    parts.append(cur)
    return parts


def families(regex):
    """^(a|b(c|d)e) as the regular expressions ^a, ^bce, ^bde."""
    body = regex
    if body.startswith("^(") and body.endswith(")"):
        body = body[2:-1]
    out = []
    for alt in split_top(body):
        m = re.search(r"\(([^()]*)\)", alt)
        if m:
            for inner in m.group(1).split("|"):
                out.append("^" + alt[:m.start()] + inner + alt[m.end():])
        else:
            out.append("^" + alt)
    return out


def shown(family):
    """How the guide writes a family: ^finder\\.FastRead\\. as finder.FastRead.*"""
    s = family[1:]
    whole = s.endswith("$")
    s = s.rstrip("$").replace("\\.", ".")
    return s if whole else s + "*"


def problems(makefile, guide, names):
    tests = makefile_value(makefile, "TSAN_TESTS")
    skipped = makefile_value(makefile, "TSAN_SKIPPED")
    out = []
    for f in families(tests):
        if not any(re.search(f, n) for n in names):
            out.append("TSAN_TESTS: %s matches no test" % f)
        if "`%s`" % shown(f) not in guide:
            out.append("docs/developer.md does not name `%s` among the tests of make tsan" % shown(f))
    if not any(re.search(skipped, n) and re.search(tests, n) for n in names):
        out.append("TSAN_SKIPPED: %s matches no test that TSAN_TESTS selects" % skipped)
    return out


def self_test():
    makefile = "TSAN_TESTS = ^(common\\.Threads\\.|finder\\.(FastRead|Seeds)\\.|finder\\.whole$$)\n" \
               "TSAN_SKIPPED = ^finder\\.FastRead\\.Slow$$\n"
    guide = "`common.Threads.*`, `finder.FastRead.*`, `finder.Seeds.*` and `finder.whole`"
    names = ["common.Threads.A", "finder.FastRead.Slow", "finder.FastRead.B", "finder.Seeds.C", "finder.whole"]
    cases = [
        (makefile, guide, names, 0),
        (makefile, guide, [n for n in names if not n.startswith("finder.Seeds")], 1),  # renamed away
        (makefile, guide.replace("`finder.Seeds.*`", "finder.Seeds"), names, 1),                 # not in the guide
        (makefile, guide, [n for n in names if n != "finder.FastRead.Slow"], 1),        # skip is stale
        (makefile.replace("whole$$", "whole"), guide, names, 1),                        # shown as whole*
    ]
    failures = 0
    for mk, g, n, want in cases:
        got = len(problems(mk, g, n))
        if got != want:
            print("self-test: %d problems, expected %d: %s" % (got, want, problems(mk, g, n)))
            failures += 1
    print("self-test: %d of %d cases as expected" % (len(cases) - failures, len(cases)))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "--self-test":
        sys.exit(self_test())
    if len(sys.argv) != 4:
        print(__doc__)
        sys.exit(2)
    root, ctest, build = sys.argv[1:]
    listed = subprocess.run([ctest, "-N"], cwd=build, capture_output=True, text=True, check=True).stdout
    names = re.findall(r"^\s*Test\s+#\d+: (\S+)", listed, re.M)
    with open(root + "/Makefile") as f:
        makefile = f.read()
    with open(root + "/docs/developer.md") as f:
        guide = f.read()
    found = problems(makefile, guide, names)
    for line in found:
        print(line)
    sys.exit(1 if found else 0)

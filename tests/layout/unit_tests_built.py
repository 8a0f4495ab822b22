#!/usr/bin/env python3
"""Every unit test file is built, into the binary of its folder.

The unit tests mirror the code: tests/unit/common/ is common_tests,
tests/unit/builder/ builder_tests and tests/unit/finder/LAYER/
finder_LAYER_tests. A test file that no binary lists would never run, and
one listed by another folder's binary would hide where its tests live.

  python3 unit_tests_built.py UNIT_DIR BINARY=SOURCE,SOURCE... ...
  python3 unit_tests_built.py --self-test   (each kind of slip is caught)
"""
import os
import sys


def expected_binary(rel):
    """The binary a test file under tests/unit/ belongs in, or None."""
    parts = rel.split("/")
    if len(parts) == 2 and parts[0] in ("common", "builder"):
        return parts[0] + "_tests"
    if len(parts) == 3 and parts[0] == "finder":
        return "finder_%s_tests" % parts[1]
    return None


def problems(files, binaries):
    """files: the test files under tests/unit/ (relative paths); binaries:
    binary -> the unit/ paths of its sources."""
    where = {}
    for binary, sources in binaries.items():
        for s in sources:
            where.setdefault(s, []).append(binary)
    out = []
    for rel in sorted(files):
        want = expected_binary(rel)
        got = where.get(rel, [])
        if want is None:
            out.append("%s: not in a folder of its library (common/, builder/, finder/LAYER/)" % rel)
        elif not got:
            out.append("%s: built into no binary, so never run: list it in %s" % (rel, want))
        elif got != [want]:
            out.append("%s: built into %s, not %s" % (rel, ", ".join(got), want))
    return out


def test_files(unit_dir):
    found = []
    for dirpath, _, names in os.walk(unit_dir):
        for n in names:
            if n.endswith(".cpp"):
                found.append(os.path.relpath(os.path.join(dirpath, n), unit_dir).replace(os.sep, "/"))
    return found


def parse_binaries(args, unit_dir):
    binaries = {}
    for a in args:
        name, _, sources = a.partition("=")
        paths = []
        for s in sources.split(","):
            if not s.endswith(".cpp"):
                continue
            full = s if os.path.isabs(s) else os.path.join(os.path.dirname(unit_dir), s)
            rel = os.path.relpath(os.path.normpath(full), unit_dir).replace(os.sep, "/")
            if not rel.startswith(".."):
                paths.append(rel)
        binaries[name] = paths
    return binaries


def self_test():
    binaries = {"common_tests": ["common/a_test.cpp"], "finder_input_tests": ["finder/input/b_test.cpp"],
                "finder_model_tests": ["finder/input/c_test.cpp"]}
    cases = [
        (["common/a_test.cpp", "finder/input/b_test.cpp"], 0),
        (["common/a_test.cpp", "common/lost_test.cpp"], 1),      # in no binary
        (["stray_test.cpp"], 1),                                 # not in a layer's folder
        (["finder/input/c_test.cpp"], 1),                        # in another layer's binary
        (["finder/helpers/x/y_test.cpp"], 1),                    # too deep
    ]
    failures = 0
    for files, want in cases:
        got = len(problems(files, binaries))
        if got != want:
            print("self-test: %s: %d problems, expected %d" % (files, got, want))
            failures += 1
    print("self-test: %d of %d cases as expected" % (len(cases) - failures, len(cases)))
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "--self-test":
        sys.exit(self_test())
    if len(sys.argv) < 3:
        print(__doc__)
        sys.exit(2)
    unit_dir = os.path.normpath(sys.argv[1])
    found = problems(test_files(unit_dir), parse_binaries(sys.argv[2:], unit_dir))
    for line in found:
        print(line)
    sys.exit(1 if found else 0)

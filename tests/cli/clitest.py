#!/usr/bin/env python3
"""Runs one command-line case of a case table and compares what it did.

A case table is a Python file that defines CASES, a list of dicts:
  name      unique case name
  prog      program to run ("Vardel" or "Tolvex"); default: the table's PROG
  args      argument list; runs in a fresh temporary directory
  files     {name: str | bytes} written into that directory first
  stdin     str | bytes given on standard input (default: empty)
  status    expected exit status, or a tuple of the statuses accepted
  wrap      argument list run before the program, which it starts (a
            launcher such as prlimit); default none
  skip      callable() giving the reason why the case cannot run here (a
            sanitizer build, say), or None to run it; a skipped case prints
            the reason and exits 77, which CTest counts as skipped
  stdout, stderr           expected text, exactly (omit to leave unchecked)
  stdout_re, stderr_re     a regular expression the whole text must match
  outputs   {name: str | bytes} files expected after the run, exactly
  unchanged [names] files of `files` that must be left as they were
  env       {name: value} added to the environment
  setup     callable(dir) run before the program (for scripts, modes, ...)
  check     callable(dir, result) doing further assertions; the table's
            EXES ({name: path}) is set before it runs, for checks that start
            a program again

The table is loaded afresh for every case (one process each, and once more
for --list), so whatever it computes when loaded is paid by every case. A
value that takes time to build (generated or compressed input, an expected
model worked out from its definition) is therefore given as a function of no
arguments that returns it, and is built only when its case runs: in place of
a whole field (wrap, args, files, stdin, stdout, stderr, stdout_re, stderr_re,
outputs, env) or of one file's content in files or outputs. A builder shared
by several values of a case can be wrapped in functools.cache; what only a
check needs is best worked out inside the check.

  python3 clitest.py TABLE CASE --exe NAME=PATH [--exe NAME=PATH ...]
  python3 clitest.py TABLE --list
"""
import argparse
import importlib.util
import os
import re
import subprocess
import sys
import tempfile


# The exit status of a skipped case (CTest's SKIP_RETURN_CODE).
SKIPPED = 77


def load(table):
    found = importlib.util.spec_from_file_location("cases", table)
    mod = importlib.util.module_from_spec(found)
    sys.path.insert(0, os.path.dirname(os.path.abspath(table)))
    found.loader.exec_module(mod)
    return mod


def as_bytes(x):
    return x.encode() if isinstance(x, str) else x


def show(b, limit=600):
    s = b.decode("utf-8", "replace")
    return s if len(s) <= limit else s[:limit] + "...(%d bytes)" % len(b)


# The fields that may be given as a function (see above).
LAZY_FIELDS = ("wrap", "args", "files", "stdin", "stdout", "stderr", "stdout_re", "stderr_re", "outputs", "env")


def built(case):
    """The case with each fixture given as a function replaced by its value."""
    case = dict(case)
    for key in LAZY_FIELDS:
        if callable(case.get(key)):
            case[key] = case[key]()
    for key in ("files", "outputs"):
        if key in case:
            case[key] = {name: content() if callable(content) else content
                         for name, content in case[key].items()}
    return case


def run_case(mod, case, exes):
    case = built(case)
    failures = []
    with tempfile.TemporaryDirectory() as d:
        for name, content in case.get("files", {}).items():
            path = os.path.join(d, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(as_bytes(content))
        if "setup" in case:
            case["setup"](d)
        prog = case.get("prog", getattr(mod, "PROG", None))
        env = dict(os.environ)
        env.update(case.get("env", {}))
        cmd = list(case.get("wrap", [])) + [exes[prog]] + list(case.get("args", []))
        res = subprocess.run(cmd, cwd=d, input=as_bytes(case.get("stdin", b"")),
                             capture_output=True, env=env, timeout=case.get("timeout", 120))
        want = case["status"]
        if res.returncode not in (want if isinstance(want, tuple) else (want,)):
            failures.append("exit status %d, expected %s" % (res.returncode, want))
        for stream in ("stdout", "stderr"):
            got = getattr(res, stream)
            if stream in case and got != as_bytes(case[stream]):
                failures.append("%s differs:\n--- got\n%s\n--- expected\n%s" %
                                (stream, show(got), show(as_bytes(case[stream]))))
            pat = case.get(stream + "_re")
            if pat is not None and not re.fullmatch(as_bytes(pat), got, re.S):
                failures.append("%s does not match %r:\n%s" % (stream, pat, show(got)))
        for name, want in case.get("outputs", {}).items():
            path = os.path.join(d, name)
            if not os.path.exists(path):
                failures.append("output %s missing" % name)
                continue
            with open(path, "rb") as f:
                got = f.read()
            if got != as_bytes(want):
                failures.append("output %s differs:\n--- got\n%s\n--- expected\n%s" %
                                (name, show(got), show(as_bytes(want))))
        for name in case.get("unchanged", []):
            with open(os.path.join(d, name), "rb") as f:
                if f.read() != as_bytes(case["files"][name]):
                    failures.append("input %s was changed" % name)
        if "check" in case and not failures:
            try:
                case["check"](d, res)
            except AssertionError as e:
                failures.append("check failed: %s" % e)
    return failures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("table")
    ap.add_argument("case", nargs="?")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--exe", action="append", default=[])
    a = ap.parse_args()
    mod = load(a.table)
    if a.list:
        print(";".join(c["name"] for c in mod.CASES), end="")
        return 0
    exes = dict(e.split("=", 1) for e in a.exe)
    mod.EXES = exes
    cases = [c for c in mod.CASES if c["name"] == a.case]
    if len(cases) != 1:
        print("no single case named %r" % a.case)
        return 2
    reason = cases[0]["skip"]() if "skip" in cases[0] else None
    if reason:
        print("skipped: %s" % reason)
        return SKIPPED
    failures = run_case(mod, cases[0], exes)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

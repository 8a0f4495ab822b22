#!/usr/bin/env python3
"""make install's rules into a temporary prefix: both programs land in bin/
and run, both manual pages land in share/man/man1, render without a warning
and name every option that --help lists.

  python3 install_test.py BUILD_DIR TOP_CMAKELISTS
"""
import os
import re
import subprocess
import sys
import tempfile


def main():
    build, cmakelists = sys.argv[1], sys.argv[2]
    with open(cmakelists) as f:
        version = re.search(r"project\(Tolvex VERSION (\S+)", f.read()).group(1)
    failures = []
    with tempfile.TemporaryDirectory() as prefix:
        r = subprocess.run(["cmake", "--install", build, "--prefix", prefix],
                           capture_output=True, text=True)
        if r.returncode != 0:
            print("cmake --install failed:\n" + r.stdout + r.stderr)
            return 1
        for prog in ("Tolvex", "Vardel"):
            exe = os.path.join(prefix, "bin", prog)
            page = os.path.join(prefix, "share", "man", "man1", prog + ".1")
            if not os.access(exe, os.X_OK):
                failures.append("%s not installed as a program" % exe)
                continue
            v = subprocess.run([exe, "--version"], capture_output=True, text=True)
            if v.returncode != 0 or v.stdout != "%s %s\n" % (prog, version):
                failures.append("%s --version: %r" % (prog, v.stdout))
            if not os.path.isfile(page):
                failures.append("%s not installed" % page)
                continue
            env = dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat", LC_ALL="C.UTF-8")
            m = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                               env=env)
            if m.returncode != 0 or m.stderr:
                failures.append("man %s: status %d, warnings:\n%s" % (page, m.returncode, m.stderr))
            text = m.stdout
            for head in ("SYNOPSIS", "OPTIONS", "FILES", "EXIT STATUS", "EXAMPLE"):
                if head not in text:
                    failures.append("%s has no %s section" % (page, head))
            if "%s %s" % (prog, version) not in text:
                failures.append("%s does not carry version %s" % (page, version))
            h = subprocess.run([exe, "--help"], capture_output=True, text=True)
            for opt in re.findall(r"^  (-\w|--[\w-]+)", h.stdout, re.M):
                # Options start an entry of OPTIONS, seven blanks in.
                if not re.search(r"^       %s\b" % re.escape(opt), text, re.M):
                    failures.append("%s does not describe %s" % (page, opt))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

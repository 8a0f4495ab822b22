#!/usr/bin/env python3
"""make install's rules into a temporary prefix: both programs land in bin/
and run, both manual pages land in share/man/man1, render without a warning
and name every option that --help lists; the file formats' page lands in
share/man/man5, renders without a warning, describes every format and is
named by both section-1 pages.

  python3 install_test.py BUILD_DIR TOP_CMAKELISTS
"""
import os
import re
import subprocess
import sys
import tempfile


# The sections of the file formats' page: every file either program reads or
# writes has one.
FORMAT_SECTIONS = ("SEQUENCE FILES", "PEAK AND REGION FILES", "BACKGROUND MODEL FILE", "MEME BACKGROUND FILE",
                   "MOTIF FILES", "THE TEXT REPORT", "EXTRA OUTPUTS", "MEME motif file (--meme)",
                   "Site table (--sites)", "Summary table (--summary)", "HTML page (--html)", "Logos (--logos)",
                   "BED files (--sites-bed, --scan-bed)", "Windows as FASTA (--write-fasta)",
                   "Scan table (--scan)")


def formats_page(prefix, version):
    page = os.path.join(prefix, "share", "man", "man5", "Tolvex.5")
    if not os.path.isfile(page):
        return ["%s not installed" % page]
    failures = []
    env = dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat", LC_ALL="C.UTF-8")
    m = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True, env=env)
    if m.returncode != 0 or m.stderr:
        failures.append("man %s: status %d, warnings:\n%s" % (page, m.returncode, m.stderr))
    text = m.stdout
    if not re.search(r"^TOLVEX\(5\) +File Formats +TOLVEX\(5\)$", text, re.M):
        failures.append("%s is not a section-5 page: %r" % (page, text[:80]))
    if "Tolvex %s" % version not in text:
        failures.append("%s does not carry version %s" % (page, version))
    for head in FORMAT_SECTIONS:
        if not re.search(r"^ *%s$" % re.escape(head), text, re.M):
            failures.append("%s has no section %s" % (page, head))
    # Nothing of the source may show: a roff request or escape left as text.
    for line in text.splitlines():
        if re.match(r"^ *\.[A-Z]{1,2}\b", line) or "\\f" in line or "\\-" in line:
            failures.append("%s shows markup: %r" % (page, line))
    return failures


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
            if "Tolvex(5)" not in text:
                failures.append("%s does not point to Tolvex(5), the file formats" % page)
            h = subprocess.run([exe, "--help"], capture_output=True, text=True)
            for opt in re.findall(r"^  (-\w|--[\w-]+)", h.stdout, re.M):
                # Options start an entry of OPTIONS, seven blanks in.
                if not re.search(r"^       %s\b" % re.escape(opt), text, re.M):
                    failures.append("%s does not describe %s" % (page, opt))
        failures += formats_page(prefix, version)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

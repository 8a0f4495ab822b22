#!/usr/bin/env python3
"""The finder's layers may include only the layers below them:

  model/   common/ only
  input/   model/ (and common/)
  search/  model/ (and common/); never fast/
  fast/    model/, search/ (and common/)
  motifs/  common/ only
  output/  model/, motifs/ (and common/)
  stats/   model/ (and common/)
  discovery/  model/, search/, stats/, motifs/ (and common/)
  finder/ and its rooms over the layers, cli/ (the command line),
  analysis/ (the statistics' searches) and scanmode/ (scan mode's
  stages and its driver): every layer

No layer includes a room: a rule that scan mode shares with the readers
(what a sequence line may hold, sequenceline.h) lives in input/.

common/ includes only itself. A project header is named bare ("motif.h");
a path in an include would slip past the build's include directories, so it
is refused too. Within the layers, files do not include each other in a
circle either (x.h and x.cpp are one unit): the piece two units share
belongs in a unit of its own that both include.

  python3 include_rule.py SOURCE_ROOT
  python3 include_rule.py --self-test   (the rule catches each kind of break)
"""
import os
import re
import sys

ALLOWED = {
    "common": {"common"},
    "finder/model": {"common", "finder/model"},
    "finder/input": {"common", "finder/model", "finder/input"},
    "finder/search": {"common", "finder/model", "finder/search"},
    "finder/fast": {"common", "finder/model", "finder/search", "finder/fast"},
    "finder/motifs": {"common", "finder/motifs"},
    "finder/output": {"common", "finder/model", "finder/motifs", "finder/output"},
    "finder/stats": {"common", "finder/model", "finder/stats"},
    "finder/discovery": {"common", "finder/model", "finder/search", "finder/stats", "finder/motifs",
                         "finder/discovery"},
}
# Over every layer: the top of finder/ (the drivers) and its rooms.
TOP = ["finder", "finder/cli", "finder/analysis", "finder/scanmode"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_files(root, folder):
    d = os.path.join(root, folder)
    if not os.path.isdir(d):
        return []
    return [f for f in sorted(os.listdir(d)) if f.endswith((".h", ".cpp"))]


def check(root):
    home = {}  # header name -> folder
    folders = list(ALLOWED) + TOP
    for folder in folders:
        for f in folder_files(root, folder):
            if f.endswith(".h"):
                if f in home:
                    print("%s is in both %s and %s" % (f, home[f], folder))
                    return 1
                home[f] = folder
    failures = []
    for folder, allowed in ALLOWED.items():
        for f in folder_files(root, folder):
            with open(os.path.join(root, folder, f)) as fh:
                text = fh.read()
            for name in INCLUDE.findall(text):
                where = "%s/%s includes \"%s\"" % (folder, f, name)
                if "/" in name:
                    failures.append(where + ": a project header is named without a path")
                elif name not in home:
                    failures.append(where + ": no such project header")
                elif home[name] not in allowed:
                    failures.append(where + ": %s/ may not include %s/" % (folder, home[name]))
    failures += unit_cycles(root, folders, home)
    for line in failures:
        print(line)
    return 1 if failures else 0


def unit_cycles(root, folders, home):
    """Every circle of units that include each other, once each."""
    deps = {}  # unit ("folder/name") -> the units it includes
    for folder in folders:
        for f in folder_files(root, folder):
            unit = "%s/%s" % (folder, os.path.splitext(f)[0])
            with open(os.path.join(root, folder, f)) as fh:
                names = INCLUDE.findall(fh.read())
            deps.setdefault(unit, set()).update(
                "%s/%s" % (home[n], os.path.splitext(n)[0]) for n in names if n in home)
            deps[unit].discard(unit)
    found, state, path = [], {}, []

    def visit(u):
        state[u] = "open"
        path.append(u)
        for v in sorted(deps.get(u, ())):
            if state.get(v) == "open":
                found.append(" -> ".join(path[path.index(v):] + [v]) + ": units in a circle")
            elif v not in state:
                visit(v)
        path.pop()
        state[u] = "done"

    for u in sorted(deps):
        if u not in state:
            visit(u)
    return found


def self_test():
    """A small tree that keeps the rule passes; each break of it fails."""
    import tempfile
    good = {"common/fatal.h": "", "finder/model/motif.h": '#include "fatal.h"\n',
            "finder/input/readinput.h": '#include "motif.h"\n',
            "finder/search/scan.h": '#include "motif.h"\n',
            "finder/fast/scanstage.h": '#include "scan.h"\n#include "motif.h"\n',
            "finder/output/report.h": '#include "motif.h"\n',
            "finder/output/html.h": '#include "report.h"\n',
            "finder/stats/fisher.h": '#include "motif.h"\n',
            "finder/input/sequenceline.h": "",
            "finder/scanmode/scancodes.h": '#include "sequenceline.h"\n#include "fatal.h"\n',
            "finder/run.h": '#include "scanstage.h"\n#include "report.h"\n#include "fisher.h"\n'}
    breaks = [("finder/search/scan.cpp", '#include "scanstage.h"\n'),
              ("finder/model/motif.cpp", '#include "scan.h"\n'),
              ("finder/model/seq.h", '#include "readinput.h"\n'),
              ("finder/output/html.cpp", '#include "../fast/scanstage.h"\n'),
              ("finder/input/bgcount.cpp", '#include "nowhere.h"\n'),
              ("common/threads.cpp", '#include "motif.h"\n'),
              ("finder/output/report.cpp", '#include "html.h"\n'),
              ("finder/stats/fisher.cpp", '#include "report.h"\n'),
              ("finder/input/fastastream.cpp", '#include "scancodes.h"\n')]
    ok = True
    for extra in [None] + breaks:
        with tempfile.TemporaryDirectory() as d:
            files = dict(good)
            if extra:
                files[extra[0]] = extra[1]
            for name, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(d, name)), exist_ok=True)
                with open(os.path.join(d, name), "w") as f:
                    f.write(text)
            got = check(d)
            if got != (1 if extra else 0):
                print("self-test: %s gave %d" % (extra[0] if extra else "the good tree", got))
                ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(self_test() if sys.argv[1] == "--self-test" else check(sys.argv[1]))

#!/usr/bin/env python3
"""scripts/fuzz.sh on stand-in targets (shell scripts that take libFuzzer's
arguments): it never runs more targets at once than JOBS says, runs every one,
and reports each target's outcome, a failing one included.

  fuzz_script_test.py SCRIPT
"""
import os
import subprocess
import sys
import tempfile

# A stand-in target: notes its start and end with the time, holds a while,
# prints libFuzzer's count line, and exits with the status its name asks for.
TARGET = r"""#!/bin/sh
log="$(dirname "$0")/events"
echo "start $(date +%s.%N)" >> "$log"
sleep 0.4
echo "stat::number_of_executed_units: 42"
echo "end $(date +%s.%N)" >> "$log"
case "$(basename "$0")" in *fails*) exit 1;; esac
exit 0
"""


def most_at_once(events):
    live = peak = 0
    for kind, _ in sorted(events, key=lambda e: (e[1], e[0] == "start")):
        live += 1 if kind == "start" else -1
        peak = max(peak, live)
    return peak


def run(script, jobs, names):
    with tempfile.TemporaryDirectory() as d:
        for n in names:
            path = os.path.join(d, n)
            with open(path, "w") as f:
                f.write(TARGET)
            os.chmod(path, 0o755)
        env = dict(os.environ, JOBS=str(jobs))
        env.pop("FUZZ_FORK", None)
        res = subprocess.run(["bash", script, d, "1"] + names, capture_output=True, text=True, env=env,
                             timeout=120)
        with open(os.path.join(d, "events")) as f:
            events = [(l.split()[0], float(l.split()[1])) for l in f]
        return res, events


def main():
    script = sys.argv[1]
    failures = []
    names = ["t%d" % i for i in range(6)]
    for jobs in (1, 2, 4):
        res, events = run(script, jobs, names)
        starts = sum(1 for e in events if e[0] == "start")
        peak = most_at_once(events)
        if res.returncode != 0 or starts != len(names):
            failures.append("JOBS=%d: exit %d, %d targets started\n%s" % (jobs, res.returncode, starts, res.stdout))
        if peak > jobs:
            failures.append("JOBS=%d: %d targets ran at once" % (jobs, peak))
        if jobs > 1 and peak < 2:
            failures.append("JOBS=%d: the targets ran one at a time" % jobs)
        want = ["%s: 42 runs in 1s, no crash" % n for n in names]
        if res.stdout.splitlines() != want:
            failures.append("JOBS=%d: report\n%s" % (jobs, res.stdout))
    res, _ = run(script, 2, ["a", "b_fails", "c"])
    lines = res.stdout.splitlines()
    if res.returncode != 1 or len(lines) != 3 or "FAILED (exit 1" not in lines[1] or "no crash" not in lines[2]:
        failures.append("a failing target: exit %d\n%s" % (res.returncode, res.stdout))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

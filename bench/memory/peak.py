#!/usr/bin/env python3
"""Peak memory of the scripts beside this file.

    peak.py TN_DBG [BASE_TN_DBG]

Runs each bench/memory/*.tn with the given tn_dbg and prints its peak
resident set size (/usr/bin/time's %M) and wall time; with a second
tn_dbg, runs each script with that one too and prints the ratio. The
extension modules are looked up in <build>/modules/* beside each tn_dbg
(<build>/debugger/tn_dbg), so that each build loads its own. The
environment is passed on: module_walk.tn and host_walk.tn take their count
of passes from TN_BENCH_PASSES.
"""
import glob
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def module_path(tn_dbg):
    build = os.path.dirname(os.path.dirname(os.path.abspath(tn_dbg)))
    return ":".join(sorted(glob.glob(os.path.join(build, "modules", "*"))))


def run(tn_dbg, script):
    """Peak RSS in KiB and seconds. /usr/bin/time measures the program alone:
    a child of this process would count the interpreter it was forked from."""
    env = dict(os.environ, TN_IMPORT_PATH=module_path(tn_dbg))
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.monotonic()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name, tn_dbg, "-s", script], cwd=HERE,
                              env=env, input="run\n", capture_output=True, text=True)
        seconds = time.monotonic() - start
        output = done.stdout + done.stderr
        if done.returncode != 0 or "exited normally" not in output:
            sys.exit(f"{os.path.basename(script)} failed with {tn_dbg}:\n{output}")
        return int(peak.read().split()[-1]), seconds


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    builds = [os.path.abspath(path) for path in sys.argv[1:]]
    header = f"{'script':<24}{'peak KiB':>12}{'s':>8}"
    if len(builds) == 2:
        header += f"{'base KiB':>12}{'s':>8}{'ratio':>8}"
    print(header)
    for script in sorted(glob.glob(os.path.join(HERE, "*.tn"))):
        row = f"{os.path.basename(script):<24}"
        peak, seconds = run(builds[0], script)
        row += f"{peak:>12}{seconds:>8.2f}"
        if len(builds) == 2:
            base, base_seconds = run(builds[1], script)
            row += f"{base:>12}{base_seconds:>8.2f}{peak / base:>8.2f}"
        print(row, flush=True)


if __name__ == "__main__":
    main()

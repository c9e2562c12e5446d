#!/usr/bin/env python3
"""Runs the examples of the documentation and compares what they print.

    doc_examples.py TN_DBG DOC.md...

A fenced block marked `tn` is a script. When the next block is marked
`output`, the script must print exactly that on standard output; when a
block marked `error` follows (after the output block or in its place), the
script must end with an error whose text holds every line of it. A `tn`
block followed by neither is not run. Scripts run with the optimizer on, in
a scratch directory, with TN_IMPORT_PATH as the caller set it.
"""
import os
import re
import subprocess
import sys
import tempfile

FENCE = re.compile(r"^```(\w*)\s*$")
# What tn_dbg -s prints around the script's own output.
HEAD = re.compile(r"\A> Compiling\.\.\.\nThe compiler has exited normally, up to \d+ms\.\n"
                  r"Launching new interpreter instance\.\.\.\n")
TAIL = re.compile(r"(\nThe interpreter instance has exited normally with exit code -?\d+, up to \d+ms\.\n)?> \Z")


def blocks(path):
    """(kind, text, line) of each fenced block of the file, in order."""
    found, kind, start, lines = [], None, 0, []
    with open(path, encoding="utf-8") as doc:
        for number, line in enumerate(doc, 1):
            match = FENCE.match(line.rstrip("\n"))
            if kind is None:
                if match:
                    kind, start, lines = match.group(1), number, []
            elif line.rstrip("\n") == "```":
                found.append((kind, "".join(lines), start))
                kind = None
            else:
                lines.append(line)
    return found


def examples(path):
    """(line, script, expected output or None, expected error or None)."""
    found = blocks(path)
    result = []
    for at, (kind, text, line) in enumerate(found):
        if kind != "tn":
            continue
        output = error = None
        following = found[at + 1:at + 3]
        if following and following[0][0] == "output":
            output = following[0][1]
            following = following[1:]
        if following and following[0][0] == "error":
            error = following[0][1]
        if output is not None or error is not None:
            result.append((line, text, output, error))
    return result


def run(tn_dbg, script, workdir):
    name = os.path.join(workdir, "example.tn")
    with open(name, "w", encoding="utf-8") as file:
        file.write(script)
    done = subprocess.run([tn_dbg, "-s", "example.tn"], input="run\n", capture_output=True,
                          text=True, cwd=workdir, timeout=60)
    out = HEAD.sub("", done.stdout, count=1)
    out = TAIL.sub("", out, count=1)
    return out, done.stderr, done.returncode


def main():
    tn_dbg, docs = sys.argv[1], sys.argv[2:]
    failures = passed = 0
    for doc in docs:
        for line, script, output, error in examples(doc):
            with tempfile.TemporaryDirectory() as workdir:
                out, err, status = run(tn_dbg, script, workdir)
            # tn_dbg exits with 0 after a failed script too: any other
            # status is the debugger's own failure (a sanitizer report).
            problems = [] if status == 0 else ["tn_dbg exited with %d" % status]
            if output is not None and out != output:
                problems.append("expected output:\n%s\nprinted:\n%s" % (output, out))
            if error is None and err:
                problems.append("unexpected error:\n%s" % err)
            if error is not None and any(part not in err for part in error.splitlines()):
                problems.append("expected error:\n%s\nstandard error:\n%s" % (error, err))
            if problems:
                failures += 1
                print("FAIL %s:%d\n%s" % (doc, line, "\n".join(problems)))
            else:
                passed += 1
    print("%d passed, %d failed" % (passed, failures))
    return 1 if failures or not passed else 0


if __name__ == "__main__":
    sys.exit(main())

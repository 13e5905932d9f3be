#!/usr/bin/env python3
"""Runs a table of black-box cases against the zv executable.

Each case names the arguments, the files to create in a fresh directory,
and the exact standard output, standard error and exit status expected.
Usage: run_cases.py ZV SRC BUILD CASES.toml [CASE-NAME-SUBSTRING]
"""
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import tomllib


def fill(text, ctx):
    for key, value in ctx.items():
        text = text.replace("{" + key + "}", value)
    return text


def make_files(directory, files, ctx):
    for name, entry in files.items():
        path = os.path.join(directory, name)
        if entry.get("dir"):
            os.makedirs(path, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if "hex" in entry:
            data = bytes.fromhex(entry["hex"])
        elif "text" in entry:
            data = fill(entry["text"], ctx).encode()
        elif "size" in entry:
            data = bytes([entry.get("fill", 0)]) * entry["size"]
        else:
            data = b""
        with open(path, "wb") as f:
            f.write(data)
        if "mode" in entry:
            os.chmod(path, entry["mode"])


def run_case(zv, case, ctx_base):
    directory = tempfile.mkdtemp(prefix="zvbb")
    try:
        ctx = dict(ctx_base, dir=directory)
        make_files(directory, case.get("files", {}), ctx)
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": directory,
            "LD_LIBRARY_PATH": ctx["lib"],
        }
        for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if key in os.environ:
                env[key] = os.environ[key]
        for key, value in case.get("env", {}).items():
            if value is False:
                env.pop(key, None)
            else:
                env[key] = fill(value, ctx)
        if "setup" in case:
            # A shell command that makes the case's inputs with standard tools.
            subprocess.run(["sh", "-ec", fill(case["setup"], ctx)], cwd=directory, env=env,
                           check=True, capture_output=True, timeout=60)
        args = [fill(a, ctx) for a in case.get("args", [])]
        argv0 = case.get("argv0", zv)
        limit = case.get("rlimit_as")

        def limit_memory():
            if limit:
                resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

        if case.get("close_stdout"):
            return run_closed_stdout(zv, argv0, args, directory, env, case, ctx)
        proc = subprocess.run(
            [argv0] + args,
            executable=zv,
            cwd=directory,
            env=env,
            input=fill(case.get("stdin", ""), ctx).encode(),
            capture_output=True,
            timeout=case.get("timeout", 60),
            preexec_fn=limit_memory,
        )
        out = proc.stdout.decode(errors="replace")
        err = proc.stderr.decode(errors="replace")
        problems = []
        status = case.get("status", 0)
        if proc.returncode != status:
            problems.append(f"exit status {proc.returncode}, expected {status}")
        if "stdout_contains" in case:
            if fill(case["stdout_contains"], ctx) not in out:
                problems.append("stdout lacks " + repr(case["stdout_contains"]))
        elif not case.get("stdout_any"):
            want = fill(case.get("stdout", ""), ctx)
            if out != want:
                problems.append(f"stdout differs:\n--- expected\n{want}--- got\n{out}---")
        if "stderr_contains" in case:
            if fill(case["stderr_contains"], ctx) not in err:
                problems.append("stderr lacks " + repr(case["stderr_contains"]) + "; got " + repr(err))
        elif not case.get("stderr_any"):
            want = fill(case.get("stderr", ""), ctx)
            if err != want:
                problems.append(f"stderr differs:\n--- expected\n{want}--- got\n{err}---")
        return problems
    finally:
        for root, dirs, _ in os.walk(directory):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        shutil.rmtree(directory, ignore_errors=True)


def run_closed_stdout(zv, argv0, args, directory, env, case, ctx):
    """Runs zv with standard output a pipe whose reader has gone."""
    read_end, write_end = os.pipe()
    os.close(read_end)
    try:
        proc = subprocess.run([argv0] + args, executable=zv, cwd=directory, env=env,
                              stdin=subprocess.DEVNULL, stdout=write_end,
                              stderr=subprocess.PIPE, timeout=case.get("timeout", 60))
    finally:
        os.close(write_end)
    problems = []
    status = case.get("status", 0)
    if proc.returncode != status:
        problems.append(f"exit status {proc.returncode}, expected {status}")
    want = fill(case.get("stderr", ""), ctx)
    err = proc.stderr.decode(errors="replace")
    if err != want:
        problems.append(f"stderr differs:\n--- expected\n{want}--- got\n{err}---")
    return problems


def main():
    if len(sys.argv) < 5:
        print(__doc__, file=sys.stderr)
        return 2
    zv, src, build, cases_file = (os.path.abspath(a) for a in sys.argv[1:5])
    rest = sys.argv[5:]
    # Under the sanitizers the address space cannot be limited.
    sanitized = "--sanitized" in rest
    rest = [a for a in rest if a != "--sanitized"]
    only = rest[0] if rest else None
    with open(cases_file, "rb") as f:
        table = tomllib.load(f)
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "usage.txt")) as f:
        usage = f.read()
    ctx = {"src": src, "build": build, "lib": os.path.join(build, "tests", "lib"), "usage": usage}
    failed = 0
    cases = table.get("case", [])
    for case in cases:
        if only and only not in case["name"]:
            continue
        if sanitized and "rlimit_as" in case:
            print(f"skip {case['name']}")
            continue
        problems = run_case(zv, case, ctx)
        if problems:
            failed += 1
            print(f"FAIL {case['name']}")
            for p in problems:
                print("    " + p.replace("\n", "\n    "))
        else:
            print(f"ok   {case['name']}")
    print(f"{len(cases) - failed} of {len(cases)} cases passed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

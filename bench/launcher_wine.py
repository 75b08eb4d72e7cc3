#!/usr/bin/env python3
"""Start to first paint of the Windows launcher under Wine, beside the Linux launcher on the same
display: the time from starting the program to its log line "皮肤载入完成" (the skinned window
is built and shown), over several runs, with the demo data file, each run in a fresh launcher
folder. The Wine prefix is made once beforehand and its server kept running, as on a player's
machine where the system is up; the first Wine run of a fresh prefix is reported apart.

    launcher_wine.py DIST_FOLDER LINUX_LAUNCHER DATA_FILE DEPLOY_FILE [RUNS]

Run it on a display (xvfb-run). It prints figures only; nothing is asserted.
"""

import datetime
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

MARKER = "皮肤载入完成"


def until_marker(log, started, seconds=120):
    """Milliseconds from the start to the marker's time stamp in the log."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            with open(log, encoding="utf-8", errors="replace") as f:
                for line in f:
                    if MARKER in line:
                        at = datetime.datetime.strptime(line[:23], "%Y-%m-%d %H:%M:%S.%f").timestamp()
                        return (at - started) * 1000
        except FileNotFoundError:
            pass
        time.sleep(0.01)
    raise RuntimeError(f"no {MARKER} in {log} within {seconds} s")


def run_once(root, program, data_file, env, log, windows):
    folder = tempfile.mkdtemp(dir=root)
    if windows:
        shutil.copytree(program, os.path.join(folder, "ZelLogin"))
        folder = os.path.join(folder, "ZelLogin")
        command = ["wine", os.path.join(folder, "ZelLogin.exe")]
        env = dict(env, ZELLOGIN_LOG="Z:" + log)
    else:
        shutil.copy(program, os.path.join(folder, "ZelLogin"))
        command = [os.path.join(folder, "ZelLogin")]
        env = dict(env, ZELLOGIN_LOG=log)
    shutil.copy(data_file, os.path.join(folder, "ZelLogin.dat"))
    started = time.time()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return until_marker(log, started)
    finally:
        if windows:
            subprocess.run(["wine", "taskkill", "/f", "/im", "ZelLogin.exe"], env=env, capture_output=True)
        process.terminate()
        process.wait(30)


def report(name, figures):
    print(f"{name}: median {statistics.median(figures):.0f} ms, min {min(figures):.0f}, "
          f"max {max(figures):.0f} ({len(figures)} runs)")


def main():
    dist, linux_launcher, data_file, deploy = sys.argv[1:5]
    runs = int(sys.argv[5]) if len(sys.argv) > 5 else 7
    root = tempfile.mkdtemp(prefix="zel-bench-wine-")
    try:
        home = os.path.join(root, "home")
        os.makedirs(home)
        env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", WINEDEBUG="-all", HOME=home,
                   WINEPREFIX=os.path.join(root, "prefix"), WINEDLLOVERRIDES="winemenubuilder.exe=d",
                   QT_QPA_PLATFORM="xcb", TMPDIR=root, QTWEBENGINE_DISABLE_SANDBOX="1")
        env.pop("WINEPATH", None)
        windows_env = dict(env, ZELLOGIN_DEPLOY="Z:" + deploy)
        linux_env = dict(env, ZELLOGIN_DEPLOY=deploy)

        # The prefix's first program makes it: the cost a player of Wine pays once.
        started = time.time()
        subprocess.run(["wineboot", "-i"], env=windows_env, capture_output=True, check=True)
        print(f"Wine prefix made in {(time.time() - started) * 1000:.0f} ms")
        # Kept running between the runs, as the system's services are on Windows.
        server = subprocess.Popen(["wineserver", "-p", "-f"], env=windows_env)
        try:
            first = run_once(root, dist, data_file, windows_env, os.path.join(root, "first.log"), True)
            print(f"ZelLogin.exe under Wine, first start in the new prefix: {first:.0f} ms")
            report("ZelLogin.exe under Wine, start to first paint",
                   [run_once(root, dist, data_file, windows_env, os.path.join(root, f"w{i}.log"), True)
                    for i in range(runs)])
        finally:
            subprocess.run(["wineserver", "-k"], env=windows_env)
            server.wait(30)
        report("ZelLogin on Linux (same display), start to first paint",
               [run_once(root, linux_launcher, data_file, linux_env, os.path.join(root, f"l{i}.log"), False)
                for i in range(runs)])
    finally:
        shutil.rmtree(root, True)


if __name__ == "__main__":
    main()

"""What the Windows end-to-end tests share: ZelLogin.exe from the publisher's folder (dist) with the
demo data file, in a fresh folder and a fresh Wine prefix, under Wine on the display the caller
gives (xvfb-run), against the Linux zel-publisher with the demo content whose client package holds
the Windows stand-in client; and a player in front of its window (xdotool, screenshots). Each test
has a publisher on ports of its own, so tests may run side by side.

A test file calls run(); its options name the programs and folders of the two builds.
"""

import argparse
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

OPTIONS = None

# The demo window's title, from the demo skin.
TITLE = "泽洛传奇"


def run():
    """Parses the shared options and runs the calling file's tests."""
    global OPTIONS
    parser = argparse.ArgumentParser()
    parser.add_argument("--wine", required=True)
    parser.add_argument("--dist", required=True, help="the publisher's folder ZelLogin.exe is in")
    parser.add_argument("--content", required=True, help="the Windows demo publisher folder (config.json, content)")
    parser.add_argument("--host-build", required=True, help="the Linux build: publisher, zelpack, demo data file")
    parser.add_argument("--deploy", required=True)
    parser.add_argument("--next-launcher", help="the launcher of the next version, for the self-update")
    parser.add_argument("--window-styles", help="the Windows program that lists windows' extended styles")
    OPTIONS = parser.parse_args()
    unittest.main(argv=sys.argv[:1], verbosity=2)


def host(*parts):
    return os.path.join(OPTIONS.host_build, *parts)


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def read_ppm(path):
    """(width, height, rows of (r, g, b) tuples) of a binary PPM file."""
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    magic, width, height, depth = fields[0], int(fields[1]), int(fields[2]), int(fields[3])
    assert magic == b"P6" and depth == 255, (magic, depth)
    pixels = data[at + 1:]
    rows = [[tuple(pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]
    return width, height, rows


class LauncherFolder(unittest.TestCase):
    """A fresh launcher folder, Wine prefix and home for each test, and the publisher beside it."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="zel-wine-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.folder = os.path.join(self.root, "ZelLogin")
        shutil.copytree(OPTIONS.dist, self.folder)
        self.log = os.path.join(self.root, "launcher.log")
        self.report_file = os.path.join(self.root, "client-report.json")
        self.env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", WINEDEBUG="-all",
                        WINEPREFIX=os.path.join(self.root, "prefix"), HOME=os.path.join(self.root, "home"),
                        WINEDLLOVERRIDES="winemenubuilder.exe=d",
                        ZELLOGIN_LOG="Z:" + self.log,
                        ZEL_STANDIN_REPORT="Z:" + self.report_file)
        # The test programs' Wine prefix leaves its DLL search path here; the dist folder has its own.
        self.env.pop("WINEPATH", None)
        os.makedirs(self.env["HOME"])
        self.publisher = None
        self.addCleanup(self.end_wine)

    # The publisher

    def start_publisher(self, content=None, **settings):
        """The demo publisher on ports of its own with the content folder given or the Windows
        demo content, and the settings given on top; the launcher's data file names it."""
        with open(os.path.join(OPTIONS.content, "config.json"), encoding="utf-8") as f:
            config = json.load(f)
        config["contentRoot"] = content or os.path.join(OPTIONS.content, "content")
        config["httpPort"] = 0
        for gate in config["gates"]:
            gate["port"] = 0
        config.update(settings)
        config_file = os.path.join(self.root, "publisher.json")
        with open(config_file, "w", encoding="utf-8") as f:
            json.dump(config, f, ensure_ascii=False)
        ports = os.path.join(self.root, "publisher.ports")
        self.publisher_log = os.path.join(self.root, "publisher.log")
        self.publisher = subprocess.Popen(
            [host("tools", "publisher", "zel-publisher"), config_file, "--ports-file", ports, "--log-file",
             self.publisher_log, "--exit-after", "600"], env=dict(os.environ, ZELLOGIN_DEPLOY=OPTIONS.deploy),
            stdout=subprocess.DEVNULL)
        self.addCleanup(self.stop_publisher)
        self.wait_for(lambda: os.path.exists(ports) or self.publisher.poll() is not None, 20, "the publisher's ports")
        self.assertIsNone(self.publisher.poll(), read_text(self.publisher_log))
        with open(ports, encoding="utf-8") as f:
            self.ports = json.load(f)
        self.point_at(self.ports["http"])

    def point_at(self, port, files=()):
        """The launcher's data file and deployment values name the publisher on this port."""
        self.write_data_file(port, files=files)
        with open(OPTIONS.deploy, encoding="utf-8") as f:
            deploy = json.load(f)
        for name, value in deploy.items():
            if isinstance(value, str):
                deploy[name] = value.replace("127.0.0.1:17080", f"127.0.0.1:{port}")
        path = os.path.join(self.root, "deploy.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(deploy, f, ensure_ascii=False)
        self.env["ZELLOGIN_DEPLOY"] = "Z:" + path

    def write_data_file(self, port, path=None, files=(), **record):
        """The demo data file with its addresses on the port given, the record values given and
        the embedded files given (zelpack manifest entries), packed by the Linux zelpack from the
        demo skin; into the launcher folder by default."""
        with open(host("demo", "skin", "manifest.json"), encoding="utf-8") as f:
            manifest = json.load(f)
        # The skin's own addresses (the news pane's page, the page buttons) too; its art is found
        # beside the skin text.
        skin = os.path.join(self.root, "skin")
        if not os.path.isdir(skin):
            os.makedirs(skin)
            os.symlink(host("demo", "skin", "art"), os.path.join(skin, "art"))
        with open(host("demo", "skin", manifest["skin"]), "rb") as f:
            text = f.read().replace(b"127.0.0.1:17080", f"127.0.0.1:{port}".encode())
        manifest["skin"] = os.path.join(skin, "main.txt")
        with open(manifest["skin"], "wb") as f:
            f.write(text)
        for name, value in manifest["record"].items():
            if isinstance(value, str):
                manifest["record"][name] = value.replace("127.0.0.1:17080", f"127.0.0.1:{port}")
        manifest["record"].update(record)
        if files:
            manifest["files"] = list(files)
        written = os.path.join(self.root, "manifest.json")
        with open(written, "w", encoding="utf-8") as f:
            json.dump(manifest, f, ensure_ascii=False)
        target = path or os.path.join(self.folder, "ZelLogin.dat")
        done = subprocess.run([host("tools", "zelpack", "zelpack"), "build", written, "-o", target],
                              capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        return target

    def stop_publisher(self):
        self.publisher.terminate()
        self.publisher.wait(20)

    def requests(self):
        """The paths the publisher was asked for so far, from its log."""
        return [line.split()[1] for line in read_text(self.publisher_log).splitlines() if line.startswith("REQ ")]

    # Wine and the launcher

    def wine(self, *args, timeout=120):
        done = subprocess.run([OPTIONS.wine, *args], env=self.env, capture_output=True, timeout=timeout)
        self.assertEqual(done.returncode, 0, f"wine {' '.join(args)}: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode("utf-8", errors="replace")

    def end_wine(self):
        """Ends every program of the test's Wine prefix."""
        if os.path.isdir(self.env["WINEPREFIX"]):
            subprocess.run([os.path.join(os.path.dirname(OPTIONS.wine), "wineserver"), "-k"], env=self.env)

    def launch(self, program=None):
        """Starts ZelLogin.exe (or the program given) under Wine; the caller waits for what it needs."""
        process = subprocess.Popen([OPTIONS.wine, program or os.path.join(self.folder, "ZelLogin.exe")],
                                   env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(self.end_launch, process)
        return process

    def end_launch(self, process):
        if process.poll() is None:
            self.end_wine()
        process.wait(30)

    def start_launcher(self):
        """Runs ZelLogin.exe until its start-up has ended, then ends it; returns what it logged."""
        logged_before = len(self.logged())
        self.launch()
        try:
            self.wait_for(lambda: "启动流程结束 0" in self.logged()[logged_before:], 240, "end of the start-up in the log")
        finally:
            self.end_wine()
        return self.logged()[logged_before:]

    def wait_for(self, done, seconds, what):
        deadline = time.monotonic() + seconds
        while not done():
            if time.monotonic() > deadline:
                self.fail(f"no {what} after {seconds} s\nlauncher log:\n{self.logged()[-3000:]}")
            time.sleep(0.2)

    def logged(self):
        return read_text(self.log)

    def status_lines(self, log):
        """What the status line said, in order."""
        return [line.split(" Print ", 1)[1].strip() for line in log.splitlines() if " Print " in line]

    def game_folder(self, *parts):
        return os.path.join(self.folder, "QarixClient1001", *parts)


class Player:
    """The player in front of the launcher window on the display: finds it, clicks and types there,
    looks at it."""

    def __init__(self, test, title=TITLE, seconds=30):
        self.test = test
        self.title = title
        self.window = None
        test.wait_for(lambda: self._find() is not None, seconds, f"window named {title}")
        self.origin = self.position()

    def _find(self):
        found = self.windows()
        # The splash window and the main window carry the same title; the main one is made last.
        self.window = found[-1] if found else None
        return self.window

    def windows(self):
        return self.xdotool("search", "--onlyvisible", "--name", f"^{self.title}$", check=False).split()

    def geometry(self, window=None):
        shell = self.xdotool("getwindowgeometry", "--shell", window or self.window)
        return dict(line.split("=", 1) for line in shell.split())

    def position(self, window=None):
        values = self.geometry(window)
        return int(values["X"]), int(values["Y"])

    def size(self, window=None):
        values = self.geometry(window)
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def xdotool(self, *args, check=True):
        done = subprocess.run(["xdotool", *args], capture_output=True, timeout=30)
        if check:
            self.test.assertEqual(done.returncode, 0, f"xdotool {args}: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode("utf-8", errors="replace")

    def click(self, x, y):
        self.xdotool("mousemove", str(self.origin[0] + x), str(self.origin[1] + y))
        time.sleep(0.2)
        self.xdotool("click", "1")
        time.sleep(0.3)

    def type(self, text):
        self.xdotool("type", "--delay", "40", text)

    def screen(self, name):
        """The whole display, one grab saved beside the test's files as NAME.png (to look at) and
        NAME.ppm (read here)."""
        png, ppm = (os.path.join(self.test.root, name + suffix) for suffix in (".png", ".ppm"))
        done = subprocess.run([host("tools", "screenshot", "zel-screenshot"), png, ppm], capture_output=True,
                              timeout=60, env=dict(os.environ, QT_QPA_PLATFORM="xcb"))
        self.test.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        return read_ppm(ppm)


def png_pixels(path):
    """(width, height, rows of (r, g, b, a)) of an 8-bit RGB or RGBA PNG, by the PNG format's
    own rules (no interlacing), with zlib from Python's library."""
    import zlib
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour in (2, 6) and interlace == 0, (depth, colour, interlace)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + channels]) + ((255,) if channels == 3 else ())
                     for x in range(width)])
        previous = line
    return width, height, rows

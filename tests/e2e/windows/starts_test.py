#!/usr/bin/env python3
"""The Windows launcher as a player starts it, first and again: ZelLogin.exe from the publisher's folder
(dist) with the demo data file, in a fresh folder and a fresh Wine prefix, under Wine on the
display the caller gives (xvfb-run), against the Linux zel-publisher with the demo content. What
it leaves is read from outside: the registry with Wine's reg tool, the desktop shortcut with
shell_link.py, the folders from the Linux side.

    starts_test.py WINE DIST_FOLDER DATA_FILE PUBLISHER PUBLISHER_CONFIG DEPLOY_FILE
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import shell_link  # noqa: E402

WINE, DIST, DATA_FILE, PUBLISHER, PUBLISHER_CONFIG, DEPLOY = sys.argv[1:7]


class FirstStart(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="zel-first-start-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.folder = os.path.join(self.root, "ZelLogin")
        shutil.copytree(DIST, self.folder)
        shutil.copy(DATA_FILE, os.path.join(self.folder, "ZelLogin.dat"))
        self.log = os.path.join(self.root, "launcher.log")
        self.env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", WINEDEBUG="-all",
                        WINEPREFIX=os.path.join(self.root, "prefix"), HOME=os.path.join(self.root, "home"),
                        WINEDLLOVERRIDES="winemenubuilder.exe=d",
                        ZELLOGIN_DEPLOY="Z:" + DEPLOY, ZELLOGIN_LOG="Z:" + self.log)
        # The test programs' Wine prefix leaves its DLL search path here; the dist folder has its own.
        self.env.pop("WINEPATH", None)
        os.makedirs(self.env["HOME"])
        ports = os.path.join(self.root, "publisher.ports")
        publisher_env = dict(os.environ, ZELLOGIN_DEPLOY=DEPLOY)
        self.publisher = subprocess.Popen(
            [PUBLISHER, PUBLISHER_CONFIG, "--ports-file", ports, "--log-file",
             os.path.join(self.root, "publisher.log"), "--exit-after", "600"], env=publisher_env,
            stdout=subprocess.DEVNULL)
        self.addCleanup(self.stop_publisher)
        self.wait_for(lambda: os.path.exists(ports), 20, "the publisher's ports")

    def stop_publisher(self):
        self.publisher.terminate()
        self.publisher.wait(20)

    def wine(self, *args, timeout=120):
        done = subprocess.run([WINE, *args], env=self.env, capture_output=True, timeout=timeout)
        self.assertEqual(done.returncode, 0, f"wine {' '.join(args)}: {done.stderr.decode(errors='replace')}")
        return done.stdout.decode("utf-8", errors="replace")

    def wait_for(self, done, seconds, what):
        deadline = time.monotonic() + seconds
        while not done():
            if time.monotonic() > deadline:
                self.fail(f"no {what} after {seconds} s")
            time.sleep(0.2)

    def logged(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def requests(self):
        """The paths the publisher was asked for so far, from its log."""
        with open(os.path.join(self.root, "publisher.log"), encoding="utf-8", errors="replace") as f:
            return [line.split()[1] for line in f if line.startswith("REQ ")]

    def start_launcher(self):
        """Runs ZelLogin.exe until its start-up has ended, then ends it; returns what it logged."""
        logged_before = len(self.logged())
        launcher = subprocess.Popen([WINE, os.path.join(self.folder, "ZelLogin.exe")], env=self.env,
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            self.wait_for(lambda: "启动流程结束 0" in self.logged()[logged_before:], 240, "end of the start-up in the log")
        finally:
            subprocess.run([os.path.join(os.path.dirname(WINE), "wineserver"), "-k"], env=self.env)
            launcher.wait(30)
        return self.logged()[logged_before:]

    def test_makes_the_game_folder_and_records_it_in_the_registry_and_on_the_desktop(self):
        self.assertIn("所有后台文件更新完成", self.start_launcher())

        game = os.path.join(self.folder, "QarixClient1001")
        self.assertTrue(os.path.isfile(os.path.join(game, "ZelLogin.exe")), "the installed copy")
        self.assertTrue(os.path.isfile(os.path.join(game, "ZelQarix", "GameClient.exe")), "the unpacked client")

        # The registry value, by Wine's own tool: the game folder as a Windows path, backslashes
        # throughout and one at the end.
        expected = self.wine("winepath", "-w", game).strip() + "\\"
        listed = self.wine("reg", "query", r"HKLM\SOFTWARE\QarixClient\ExePath", "/v", "Path1001")
        values = [line.split(None, 2) for line in listed.splitlines() if line.strip().startswith("Path1001")]
        self.assertEqual(values, [["Path1001", "REG_SZ", expected]], listed)

        # The desktop shortcut, by a reader of the documented format.
        desktop = os.path.join(self.env["WINEPREFIX"], "drive_c", "users", os.environ.get("USER", "root"), "Desktop")
        links = [name for name in os.listdir(desktop) if name.endswith(".lnk")] if os.path.isdir(desktop) else []
        self.assertEqual(len(links), 1, f"desktop: {links}")
        with open(os.path.join(desktop, links[0]), "rb") as f:
            link = shell_link.parse(f.read())
        self.assertEqual(link["local_base_path"].lower(), (expected + "ZelLogin.exe").lower())

        self.assertIn("服务器列表信息获取完毕", self.logged())

    def test_a_second_start_in_the_same_folder_downloads_nothing(self):
        first = self.start_launcher()
        self.assertIn("Print 正在更新", first)
        downloads = ("/files/", "/client/", "/netdisk/", "/album/", "/share/")
        first_requests = self.requests()
        # The request log does see downloads: the first start fetched the package and the files.
        for path in ("/client/mod_tvbn.zip", "/files/notice.txt", "/files/maps.zip", "/netdisk/baidu.html"):
            self.assertIn(path, first_requests)
        copy = os.path.join(self.folder, "QarixClient1001", "ZelLogin.exe")
        copy_node = os.stat(copy).st_ino
        with open(os.path.join(self.folder, "DirMd5.txt"), "rb") as f:
            seen = f.read()

        second = self.start_launcher()
        self.assertIn("无需更新登陆器文件", second)
        self.assertNotIn("复制登陆器文件", second)
        self.assertNotIn("Print 正在更新", second)
        self.assertNotIn("所有后台文件更新完成", second)
        second_requests = self.requests()[len(first_requests):]
        self.assertIn("/update.json", second_requests)
        self.assertEqual([p for p in second_requests if p.startswith(downloads)], [])
        # Left in place, not copied over again, and the seen list neither grew nor was rewritten.
        self.assertEqual(os.stat(copy).st_ino, copy_node)
        with open(os.path.join(self.folder, "DirMd5.txt"), "rb") as f:
            self.assertEqual(f.read(), seen)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)

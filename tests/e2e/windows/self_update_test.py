#!/usr/bin/env python3
"""The launcher updates itself on Windows: the publisher's update catalogue names a newer launcher
(the next version's build) and a newer data file. ZelLogin.exe fetches both, writes the batch
scripts and exits; Wine's cmd.exe replaces the launcher and its data file in the game folder and
starts the new launcher, which finds itself current and does not update again.

The catalogue's MD5s are computed here with Python's hashlib, the new launcher's version is read
from its version resource with peversion.py.
"""

import hashlib
import json
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peversion  # noqa: E402
import wine_launcher  # noqa: E402


def md5_of(path):
    with open(path, "rb") as f:
        return hashlib.md5(f.read()).hexdigest().upper()


def file_version(path):
    return peversion.describe(path)["version"]["fixed"]["FileVersion"]


class SelfUpdate(wine_launcher.LauncherFolder):
    def setUp(self):
        super().setUp()
        # The second content set: the demo content, a newer launcher and data file beside it, and a
        # catalogue that names them.
        self.content = os.path.join(self.root, "content")
        shutil.copytree(os.path.join(wine_launcher.OPTIONS.content, "content"), self.content)
        self.start_publisher(content=self.content)
        os.makedirs(os.path.join(self.content, "next"))
        self.new_launcher = os.path.join(self.content, "next", "ZelLogin.exe")
        shutil.copy(wine_launcher.OPTIONS.next_launcher, self.new_launcher)
        self.new_home_page = f"http://127.0.0.1:{self.ports['http']}/home.html?release=2"
        self.new_data_file = self.write_data_file(self.ports["http"], os.path.join(self.content, "next", "ZelLogin.dat"),
                                                  sHomePage=self.new_home_page)
        with open(os.path.join(self.content, "update.json"), encoding="utf-8") as f:
            catalogue = json.load(f)
        catalogue.update({"LoginURL": "${base}/next/ZelLogin.exe", "LoginVerFile": "ZelLogin.exe",
                          "LoginVerMD5": md5_of(self.new_launcher), "LoginVerZip": 0,
                          "DatURL": "${base}/next/ZelLogin.dat", "DatVerFile": "ZelLogin.dat",
                          "DatVerMD5": md5_of(self.new_data_file), "DatVerZip": 0})
        with open(os.path.join(self.content, "update.json"), "w", encoding="utf-8") as f:
            json.dump(catalogue, f, ensure_ascii=False, indent=1)

    def temp_folder(self):
        return os.path.join(self.env["WINEPREFIX"], "drive_c", "users", os.environ.get("USER", "root"), "Temp")

    def test_the_batch_script_puts_the_newer_launcher_and_data_file_in_place_and_starts_it_once(self):
        old_version = file_version(os.path.join(self.folder, "ZelLogin.exe"))
        new_version = file_version(self.new_launcher)
        self.assertNotEqual(old_version, new_version)

        first = self.launch()
        first.wait(240)
        self.assertEqual(first.returncode, 0, self.logged()[-3000:])
        log = self.logged()
        self.assertIn("登陆器更新完成，请重新打开登陆器", self.status_lines(log))
        self.assertIn("配置下载完成请登录游戏", self.status_lines(log))
        self.assertNotIn("启动流程结束 0", log, "the old launcher ends its start for the update")

        # The new launcher, started by the script from the game folder, runs its start to the end.
        self.wait_for(lambda: "启动流程结束 0" in self.logged(), 240, "the new launcher's start-up")
        installed = self.game_folder("ZelLogin.exe")
        with open(installed, "rb") as f, open(self.new_launcher, "rb") as g:
            self.assertEqual(f.read(), g.read(), "the installed launcher is the new one")
        self.assertEqual(file_version(installed), new_version)
        with open(self.game_folder("ZelLogin.dat"), "rb") as f, open(self.new_data_file, "rb") as g:
            self.assertEqual(f.read(), g.read(), "the installed data file is the new one")

        starts = [line for line in self.logged().splitlines() if "LoadExeInfo " in line]
        self.assertEqual(len(starts), 2, starts)
        self.assertIn("QarixClient1001", starts[1])
        second = self.logged()[self.logged().index(starts[1]):]
        self.assertIn(self.new_home_page, second, "the new launcher reads the new data file")
        # It finds itself and its data file current: no download, no script, no restart.
        self.assertNotIn("开始下载登陆器", second)
        self.assertNotIn("开始下载配置文件", second)
        self.assertIn("服务器列表信息获取完毕", second)

        # No third start, however long one waits; each file was fetched once.
        time.sleep(5)
        self.assertEqual(len([line for line in self.logged().splitlines() if "LoadExeInfo " in line]), 2)
        requests = self.requests()
        self.assertEqual(requests.count("/next/ZelLogin.exe"), 1, requests)
        self.assertEqual(requests.count("/next/ZelLogin.dat"), 1, requests)
        # The script removed the player's first copy; the new launcher, running in the game folder,
        # put itself one level up in its place.
        self.assertEqual(md5_of(os.path.join(self.folder, "ZelLogin.exe")), md5_of(self.new_launcher))
        # The launcher script waits for the launcher it started; once the player closes that, the
        # script deletes itself, as the data file's script did already.
        scripts = lambda: [n for n in os.listdir(self.temp_folder()) if n.lower().endswith(".bat")]  # noqa: E731
        self.assertEqual(len(scripts()), 1)
        self.wine("taskkill", "/im", "ZelLogin.exe")
        self.wait_for(lambda: not scripts(), 60, "the script's own deletion")


if __name__ == "__main__":
    wine_launcher.run()

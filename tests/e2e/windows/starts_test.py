#!/usr/bin/env python3
"""The Windows launcher as a player starts it, first and again, in a fresh folder and Wine prefix.
What it leaves is read from outside: the registry with Wine's reg tool, the desktop shortcut with
shell_link.py, the folders from the Linux side.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import shell_link  # noqa: E402
import wine_launcher  # noqa: E402


class FirstStart(wine_launcher.LauncherFolder):
    def setUp(self):
        super().setUp()
        self.start_publisher()

    def test_makes_the_game_folder_and_records_it_in_the_registry_and_on_the_desktop(self):
        # The client package comes in the "自动更新" window, which shows while it works (the system
        # adds the program's name to its title).
        self.launch()
        titles = set()

        def started():
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^自动更新 - "],
                                   capture_output=True, timeout=30).stdout.split()
            if found:
                titles.add("自动更新")
            return "启动流程结束 0" in self.logged()

        self.wait_for(started, 240, "end of the start-up in the log")
        self.assertEqual(titles, {"自动更新"}, "the package window showed")
        log = self.logged()
        # Every update backend did its item: plain http, an archive, a page scanned for its link,
        # both net disks and the picture album.
        status = self.status_lines(log)
        for name in ("notice.txt", "maps.zip", "tips.txt", "baidu_note.txt", "cloud_note.txt", "album_note.txt"):
            self.assertIn(f"更新完成：{name}", status)
        self.assertIn("所有后台文件更新完成...", status)
        # The servers by zone (login_test.py clicks one and sees its gate answer).
        for zone in ("电信一区", "网通二区", "测试区"):
            self.assertIn(f"GroupName({zone})", log)
        self.end_wine()

        game = self.game_folder()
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

        # What the link starts runs by itself: the copy has the DLLs and Qt plugins it needs beside it.
        for needed in ("Qt6Core.dll", "Qt6Widgets.dll", "libstdc++-6.dll", "qt.conf", "platforms/qwindows.dll"):
            self.assertTrue(os.path.isfile(os.path.join(game, needed)), needed)
        logged_before = len(self.logged())
        self.launch(os.path.join(game, "ZelLogin.exe"))
        self.wait_for(lambda: "启动流程结束 0" in self.logged()[logged_before:], 240, "the installed copy's start-up")
        started = self.wine("winepath", "-w", os.path.join(game, "ZelLogin.exe")).strip().replace("\\", "/")
        self.assertIn("LoadExeInfo " + started, self.logged()[logged_before:])

    def test_a_second_start_in_the_same_folder_downloads_nothing(self):
        first = self.start_launcher()
        self.assertIn("Print 正在更新", first)
        downloads = ("/files/", "/client/", "/netdisk/", "/album/", "/share/")
        first_requests = self.requests()
        # The request log does see downloads: the first start fetched the package and the files.
        for path in ("/client/mod_tvbn.zip", "/files/notice.txt", "/files/maps.zip", "/netdisk/baidu.html"):
            self.assertIn(path, first_requests)
        copy = self.game_folder("ZelLogin.exe")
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
    wine_launcher.run()

#!/usr/bin/env python3
"""Bad input leaves the Windows launcher running, as on Linux: no publisher behind the data file's
addresses, a publisher that stalls on the server list and the update catalogue, and a data file
whose embedded file is damaged.
"""

import json
import os
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine_launcher  # noqa: E402


def closed_port():
    """A port nothing listens on."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class BadInput(wine_launcher.LauncherFolder):
    def start_and_wait(self, seconds=240):
        launcher = self.launch()
        self.wait_for(lambda: "启动流程结束 " in self.logged(), seconds, "the end of the start-up")
        return launcher

    def assert_still_running(self, launcher):
        time.sleep(2)
        self.assertIsNone(launcher.poll(), "the launcher and its window stay")
        wine_launcher.Player(self)

    def test_without_a_publisher_the_start_ends_early_and_the_window_stays(self):
        self.point_at(closed_port())
        launcher = self.start_and_wait()
        log = self.logged()
        self.assertIn("启动流程结束 1", log)
        self.assertIn("获取登陆器列表失败...", self.status_lines(log))
        self.assertNotIn("创建快捷方式", log)
        self.assertTrue(os.path.isdir(self.game_folder()), "the game folder was still found")
        self.assertFalse(os.path.exists(self.game_folder("ZelQarix")), "nothing was fetched")
        self.assert_still_running(launcher)

    def test_a_stalled_server_list_and_update_catalogue_leave_the_launcher_running(self):
        # Headers and a few bytes, then nothing until the publisher gives up on the connection;
        # every request stalls, since the network layer may ask again after a closed connection.
        stall = {"stall": True, "cutAfter": 16, "count": 10}
        self.start_publisher(stallLimitMs=2500, faults=[dict(stall, path="/srvlist.json"),
                                                        dict(stall, path="/update.json")])
        launcher = self.start_and_wait()
        self.wait_for(lambda: "下载服务器列表信息失败" in self.logged(), 60, "the server list's failure")
        log = self.logged()
        self.assertIn("启动流程结束 0", log)
        status = self.status_lines(log)
        self.assertIn("开始请求服务器列表信息", status)
        self.assertNotIn("服务器列表信息获取完毕", status)
        self.assertNotIn("Print 正在更新", log, "without a catalogue of files nothing is fetched")
        requests = self.requests()
        self.assertGreaterEqual(requests.count("/update.json"), 2, requests)
        self.assertGreaterEqual(requests.count("/srvlist.json"), 1, requests)
        self.assert_still_running(launcher)

    def test_a_damaged_embedded_file_is_skipped_and_the_rest_released(self):
        text = "".join(f"line {i * 7919 % 1000} of the release notes\n" for i in range(400)).encode()
        files = []
        for name in ("damaged.txt", "intact.txt"):
            source = os.path.join(self.root, name)
            with open(source, "wb") as f:
                f.write(text)
            files.append({"path": "ZelQarix\\docs", "file": source, "fileName": name, "zlib": True, "replace": False})
        self.start_publisher()
        self.point_at(self.ports["http"], files=files)
        data_file = os.path.join(self.folder, "ZelLogin.dat")
        info = subprocess.run([wine_launcher.host("tools", "zelpack", "zelpack"), "info", data_file],
                              capture_output=True, timeout=60)
        self.assertEqual(info.returncode, 0, info.stderr)
        record = json.loads(info.stdout)
        self.assertEqual(record["nExtraSize"], 0)
        # The embedded section starts after the skin with the first entry's 408-byte header; bytes
        # inside its zlib stream are flipped.
        first_data = record["nSkinSize"] + 408
        with open(data_file, "r+b") as f:
            f.seek(first_data + 8)
            damaged = bytes(b ^ 0xFF for b in f.read(32))
            f.seek(first_data + 8)
            f.write(damaged)

        launcher = self.start_and_wait()
        log = self.logged()
        self.assertIn("启动流程结束 0", log)
        status = self.status_lines(log)
        begun = status.index("开始释放必备文件...")
        self.assertIn("释放必备文件完成...", status[begun:])
        self.assertIn("embedded file damaged.txt", log)
        docs = self.game_folder("ZelQarix", "docs")
        self.assertEqual(sorted(os.listdir(docs)), ["intact.txt"])
        with open(os.path.join(docs, "intact.txt"), "rb") as f:
            self.assertEqual(f.read(), text)
        self.assert_still_running(launcher)


if __name__ == "__main__":
    wine_launcher.run()

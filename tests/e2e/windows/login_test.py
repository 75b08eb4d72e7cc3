#!/usr/bin/env python3
"""A player's whole way on Windows: ZelLogin.exe under Wine from a fresh folder, xdotool picks a
server in the tree, types the demo account into the skin's edits and clicks start; the Windows
stand-in GameClient.exe the launcher starts reports what it was handed, and the launcher exits.
"""

import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import wine_launcher  # noqa: E402

# Where the demo skin puts what a player uses, from the window's top left corner.
TREE_ROW = 16
SECOND_SERVER = (620 + 60, 172 + TREE_ROW * 2 + TREE_ROW // 2)  # 沙巴克, below 电信一区 and 龙城
ACCOUNT_EDIT = (620 + 150, 388 + 15)
PASSWORD_EDIT = (620 + 150, 426 + 15)
START_BUTTON = (608 + 168, 556 + 36)


class Login(wine_launcher.LauncherFolder):
    def setUp(self):
        super().setUp()
        self.start_publisher()

    def report(self):
        try:
            with open(self.report_file, encoding="utf-8") as f:
                return json.load(f)
        except (FileNotFoundError, ValueError):
            return None

    def test_the_demo_account_logs_in_and_the_launcher_hands_over_to_the_windows_client(self):
        launcher = self.launch()
        self.wait_for(lambda: "启动流程结束 0" in self.logged(), 240, "end of the start-up")
        player = wine_launcher.Player(self)
        # The borderless window, centred on the 1280x800 display.
        self.assertEqual(player.size(), (977, 656))
        self.assertEqual(player.origin, ((1280 - 977) // 2, (800 - 656) // 2))

        player.click(*SECOND_SERVER)
        self.wait_for(lambda: "TreeMouseDown SrvID=102" in self.logged(), 20, "the click on 沙巴克")
        self.wait_for(lambda: "Print 服务器状态良好" in self.logged(), 20, "the gate's answer")
        player.click(*ACCOUNT_EDIT)
        player.type("demo")
        player.click(*PASSWORD_EDIT)
        player.type("demo123")
        player.click(*START_BUTTON)

        self.wait_for(lambda: self.report() is not None, 60, "the stand-in client's report")
        launcher.wait(30)
        self.assertEqual(launcher.returncode, 0, "the launcher ends once the client runs")
        log = self.logged()
        self.assertIn("开始启动游戏 ", log)
        report = self.report()

        # The Windows client in the unpacked package, started in its own folder with the loader's
        # arguments.
        client_folder = self.wine("winepath", "-w", self.game_folder("ZelQarix")).strip()
        self.assertEqual(report["program"].lower(), (client_folder + "\\GameClient.exe").lower())
        self.assertEqual(report["workingDirectory"].replace("/", "\\").lower(), client_folder.lower())
        arguments = report["commandLine"]["arguments"]
        self.assertEqual(arguments[:1], ["-loader"], arguments)
        self.assertIsInstance(report["commandLine"]["res_task"], int, arguments)
        self.assertEqual(arguments[1:], ["-res_task", str(report["commandLine"]["res_task"])])

        # ini\launcher.ini as the launcher wrote it for the game: the chosen server.
        ini = report["launcherIni"]
        self.assertTrue(ini["exists"], ini)
        self.assertEqual(ini["gSrvid"], "102")
        self.assertTrue(os.path.isfile(self.game_folder("ZelQarix", "ini", "launcher.ini")))

        # env.json, decrypted by the client: the account, the server and its gate.
        self.assertNotIn("error", report["env"], report["env"])
        handed = report["env"]["content"]
        self.assertEqual(handed["user_name"], "demo")
        self.assertEqual(handed["user_id"], "10001")
        self.assertEqual(handed["appid"], 1001)
        self.assertEqual(handed["serverId"], 102)
        self.assertEqual(handed["title"], "沙巴克")
        self.assertEqual(handed["ip"], "127.0.0.1")
        self.assertEqual(handed["port"], self.ports["gates"]["s2"])
        token = handed["token"]
        self.assertTrue(token)

        # Neither the password nor the token reached the log.
        self.assertNotIn("demo123", log)
        self.assertNotIn(token, log)


if __name__ == "__main__":
    wine_launcher.run()

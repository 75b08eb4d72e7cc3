#!/usr/bin/env python3
"""Checks version resources with the outside reader peversion.py.

    test_peversion.py fixture FILE.dll     the resource-only DLL linked from fixtures/peversion.rc
    test_peversion.py windows BUILD_DIR    the executables of the Windows build
"""

import os
import sys
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peversion  # noqa: E402

PROJECT_VERSION = "1.0.0.0"


def first_translation_strings(info):
    return info["version"]["strings"][info["version"]["translations"][0]]


class Fixture(unittest.TestCase):
    path = None

    def test_fixed_info_and_tables(self):
        info = peversion.describe(self.path)
        self.assertEqual(info["types"], [peversion.RT_VERSION])
        version = info["version"]
        self.assertEqual(version["fixed"]["FileVersion"], "7.6.5.4")
        self.assertEqual(version["fixed"]["ProductVersion"], "3.2.1.0")
        self.assertEqual(version["fixed"]["FileOS"], 0x40004)
        self.assertEqual(version["translations"], ["080404b0", "040904b0"])
        self.assertEqual(version["strings"]["040904b0"], {"FileDescription": "English tool"})
        self.assertEqual(first_translation_strings(info), {"FileDescription": "测试工具", "FileVersion": "7.6.5.4"})


class WindowsBuild(unittest.TestCase):
    folder = None

    def exe(self, *parts):
        return os.path.join(self.folder, *parts)

    def test_launcher(self):
        info = peversion.describe(self.exe("src", "shell", "app", "ZelLogin.exe"))
        strings = first_translation_strings(info)
        self.assertEqual(info["version"]["translations"], ["080404b0"])
        self.assertEqual(strings["FileDescription"], "游戏登陆器")
        self.assertEqual(strings["FileVersion"], PROJECT_VERSION)
        self.assertEqual(strings["ProductVersion"], PROJECT_VERSION)
        self.assertEqual(strings["OriginalFilename"], "ZelLogin.exe")
        self.assertEqual(info["version"]["fixed"]["FileVersion"], PROJECT_VERSION)
        self.assertEqual(info["version"]["fixed"]["FileType"], 1)  # VFT_APP

        manifest = ElementTree.fromstring(info["manifest"])
        names = {e.get("name"): e.get("version") for e in manifest.iter("{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")}
        self.assertEqual(names.get("Microsoft.Windows.Common-Controls"), "6.0.0.0")
        awareness = [e.text for e in manifest.iter("{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness")]
        self.assertEqual(awareness, ["PerMonitorV2, PerMonitor"])
        aware = [e.text for e in manifest.iter("{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware")]
        self.assertEqual(aware, ["true/pm"])

        icons = info["icons"]
        self.assertEqual(sorted(i["width"] for i in icons), [16, 24, 32, 48, 64])
        self.assertTrue(all(i["present"] and i["bits"] == 32 and i["width"] == i["height"] for i in icons), icons)

    def test_tools(self):
        for path, description in ((("tools", "zelpack", "zelpack.exe"), "ZelLogin data file tool"),
                                  (("tools", "gameclient", "GameClient.exe"), "Zel Qarix")):
            info = peversion.describe(self.exe(*path))
            strings = first_translation_strings(info)
            self.assertEqual(strings["FileDescription"], description)
            self.assertEqual(strings["FileVersion"], PROJECT_VERSION)
            self.assertNotIn("manifest", info)


def main():
    mode, target = sys.argv[1], sys.argv[2]
    if mode == "fixture":
        Fixture.path = target
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(Fixture)
    else:
        WindowsBuild.folder = target
        suite = unittest.defaultTestLoader.loadTestsFromTestCase(WindowsBuild)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())

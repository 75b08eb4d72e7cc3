#!/usr/bin/env python3
"""Runs the Windows platform layer under Wine (platform_artifacts) and reads what it left with
readers outside this code base: the desktop shortcut with shell_link.py (Microsoft's documented
layout), the registry values with Wine's own reg tool (`reg query` lists text in the console's
code page, so Chinese text is read from `reg export`'s UTF-16 file). Wine's environment (WINEPREFIX, HOME,
WINEPATH) comes from the caller.

    windows_artifacts_test.py WINE PLATFORM_ARTIFACTS_EXE
"""

import os
import shutil
import subprocess
import sys
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shell_link  # noqa: E402

WINE, HELPER = sys.argv[1], sys.argv[2]
# Wine's tools print in the locale's character set; no menu entries are made for desktop links.
ENV = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", WINEDLLOVERRIDES="winemenubuilder.exe=d")


def wine(*args):
    done = subprocess.run([WINE, *args], env=ENV, capture_output=True, timeout=300)
    if done.returncode != 0:
        raise AssertionError(f"wine {' '.join(args)} failed ({done.returncode}): {done.stderr.decode(errors='replace')}")
    return done.stdout.decode("utf-8", errors="replace")


def windows_path(unix_path):
    return wine("winepath", "-w", unix_path).strip()


def reg_query(key, name):
    """The type and data of a value, as `reg query` lists it: NAME    TYPE    DATA."""
    for line in wine("reg", "query", key, "/v", name).splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[0] == name:
            return parts[1], parts[2] if len(parts) == 3 else ""
    raise AssertionError(f"{key} has no value {name}")


def reg_export(key, unix_file):
    """The string values of a key as `reg export` writes them (UTF-16): "NAME"="DATA"."""
    wine("reg", "export", key, windows_path(unix_file), "/y")
    with open(unix_file, "rb") as f:
        text = f.read().decode("utf-16")
    values = {}
    for line in text.splitlines():
        if line.startswith('"') and '"="' in line:
            name, data = line[1:-1].split('"="', 1)
            values[name] = data.replace('\\"', '"').replace("\\\\", "\\")
    return values


def documented(text):
    """A StringData string as the format defines it. Wine's shell link writer counts the
    terminating NUL in CountCharacters and writes it; Windows writes neither."""
    return text[:-1] if text.endswith("\0") else text


class WindowsArtifacts(unittest.TestCase):
    def setUp(self):
        home = os.environ["HOME"]
        self.folder = os.path.join(home, "artifacts", f"game dir {os.getpid()}")
        os.makedirs(self.folder, exist_ok=True)
        self.target = os.path.join(self.folder, "ZelLogin.exe")
        with open(self.target, "wb") as f:
            f.write(b"MZ")
        self.title = f"热血传奇 {os.getpid()}"
        self.key = "\\SOFTWARE\\ZelArtifacts"
        self.values = {f"ExePath{os.getpid()}": "D:\\Game\\ZelQarix\\",
                       f"GameDir{os.getpid()}": "D:\\游戏\\热血 传奇\\"}
        quote = lambda text: urllib.parse.quote(text, safe="")  # noqa: E731
        pairs = [quote(text) for item in self.values.items() for text in item]
        wine(HELPER, quote(windows_path(self.target)), quote(self.title), quote(self.key), *pairs)

    def tearDown(self):
        for name in self.values:
            wine("reg", "delete", "HKLM" + self.key, "/v", name, "/f")
        shutil.rmtree(self.folder)

    def test_the_shortcut_as_the_file_format_reads_it(self):
        desktop = reg_query("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Desktop")[1]
        link_path = os.path.join(wine("winepath", "-u", desktop).strip(), self.title + ".lnk")
        with open(link_path, "rb") as f:
            link = shell_link.parse(f.read())
        os.remove(link_path)
        target = windows_path(self.target)
        for flag in ("HasLinkTargetIDList", "HasName", "HasWorkingDir", "HasIconLocation", "IsUnicode"):
            self.assertIn(flag, link["link_flags"])
        self.assertEqual(documented(link["name"]), self.title)
        self.assertEqual(documented(link["working_dir"]), windows_path(self.folder))
        self.assertEqual(documented(link["icon_location"]), target)
        self.assertEqual(link["icon_index"], 0)
        self.assertEqual(link["show_command"], 1, "SW_SHOWNORMAL")
        self.assertNotIn("arguments", link)
        # The target as LinkInfo locates it: a local path on a fixed drive.
        self.assertEqual(link["drive_type"], 3)
        self.assertEqual(link["local_base_path"] + link["common_path_suffix"], target)

    def test_the_registry_values_as_reg_lists_them(self):
        ascii_name, unicode_name = self.values
        self.assertEqual(reg_query("HKLM" + self.key, ascii_name), ("REG_SZ", self.values[ascii_name]))
        exported = reg_export("HKLM" + self.key, os.path.join(self.folder, "export.reg"))
        self.assertEqual(exported.get(ascii_name), self.values[ascii_name])
        self.assertEqual(exported.get(unicode_name), self.values[unicode_name])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])

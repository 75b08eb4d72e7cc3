#!/usr/bin/env python3
"""Checks the shell link reader against the sample file of Microsoft's Shell Link Binary File
Format document ("Shortcut to a File", a link to C:\\test\\a.txt; fixtures/shortcut-to-a-file.hex
is its hexadecimal listing) and the values that document gives for it."""

import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shell_link  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "shortcut-to-a-file.hex")


def sample():
    with open(FIXTURE) as f:
        return bytes.fromhex("".join(line.split(None, 1)[1] for line in f if line.strip()))


def counted(text):
    return struct.pack("<H", len(text)) + text.encode("utf-16-le")


class SampleLink(unittest.TestCase):
    def test_fields_as_the_document_lists_them(self):
        link = shell_link.parse(sample())
        # LinkFlags 0x0008009B, FileAttributes 0x20 (archive), the three times 0x01C91515F2EEE9D0,
        # ShowCommand SW_SHOWNORMAL, IDListSize 0xBD.
        self.assertEqual(link["link_flags"], ["HasLinkTargetIDList", "HasLinkInfo", "HasRelativePath",
                                              "HasWorkingDir", "IsUnicode", "EnableTargetMetadata"])
        self.assertEqual(link["file_attributes"], 0x20)
        for key in ("creation_time", "access_time", "write_time"):
            self.assertEqual(link[key], 0x01C91515F2EEE9D0)
        self.assertEqual((link["file_size"], link["icon_index"], link["show_command"], link["hot_key"]),
                         (0, 0, 1, 0))
        self.assertEqual(link["id_list_size"], 0xBD)
        # LinkInfo: a VolumeID of a fixed drive with serial 0x307A8A81 and an empty label, the local
        # base path C:\test\a.txt and an empty common path suffix.
        self.assertEqual(link["link_info_flags"], 1)
        self.assertEqual(link["drive_type"], 3)
        self.assertEqual(link["drive_serial_number"], 0x307A8A81)
        self.assertEqual(link["volume_label"], "")
        self.assertEqual(link["local_base_path"], "C:\\test\\a.txt")
        self.assertEqual(link["common_path_suffix"], "")
        # StringData: RELATIVE_PATH and WORKING_DIR, then the ExtraData at 0x167.
        self.assertEqual(link["relative_path"], ".\\a.txt")
        self.assertEqual(link["working_dir"], "C:\\test")
        for absent in ("name", "arguments", "icon_location"):
            self.assertNotIn(absent, link)
        self.assertEqual(link["extra_data_offset"], 0x167)

    def test_all_five_strings_in_their_order(self):
        data = bytearray(sample())
        # The same link with a description, arguments and an icon location added where StringData
        # puts them: NAME before RELATIVE_PATH, ARGUMENTS and ICON_LOCATION after WORKING_DIR.
        struct.pack_into("<I", data, 0x14, 0x0008009B | 0x04 | 0x20 | 0x40)
        strings = 0x147
        working_end = strings + 2 + 7 * 2 + 2 + 7 * 2
        data[working_end:working_end] = counted("-x 1") + counted("C:\\test\\游戏.exe")
        data[strings:strings] = counted("热血 传奇")
        link = shell_link.parse(bytes(data))
        self.assertEqual([link[k] for k in ("name", "relative_path", "working_dir", "arguments", "icon_location")],
                         ["热血 传奇", ".\\a.txt", "C:\\test", "-x 1", "C:\\test\\游戏.exe"])

    def test_damaged_files_are_refused(self):
        good = sample()
        cases = {
            "header size": b"\x4d" + good[1:],
            "class id": good[:4] + b"\x02" + good[5:],
            "reserved field": good[:0x44] + b"\x01" + good[0x45:],
            "LinkInfo size past the end": good[:0x10B] + struct.pack("<I", 0x1000) + good[0x10F:],
        }
        for name, data in cases.items():
            with self.subTest(name), self.assertRaises(shell_link.ShellLinkError):
                shell_link.parse(data)
        # Cut anywhere before the end of StringData, the file is refused, never misread.
        for length in range(0, 0x167, 7):
            with self.subTest(length=length), self.assertRaises(shell_link.ShellLinkError):
                shell_link.parse(good[:length])


if __name__ == "__main__":
    unittest.main()

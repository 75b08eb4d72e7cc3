#!/usr/bin/env python3
"""Reads a Windows shell link (.lnk) file as Microsoft's Shell Link Binary File Format
([MS-SHLLINK]) lays it out: the header, the LinkTargetIDList (skipped), the LinkInfo with its
local base path, and the StringData strings. Used to check from outside the launcher what its
desktop shortcut code wrote.

    python3 shell_link.py FILE.lnk    prints the fields as JSON
"""

import json
import struct
import sys
import uuid

HEADER_SIZE = 0x4C
LINK_CLSID = uuid.UUID("00021401-0000-0000-C000-000000000046")

# LinkFlags, in bit order.
LINK_FLAGS = [
    "HasLinkTargetIDList", "HasLinkInfo", "HasName", "HasRelativePath", "HasWorkingDir",
    "HasArguments", "HasIconLocation", "IsUnicode", "ForceNoLinkInfo", "HasExpString",
    "RunInSeparateProcess", "Unused1", "HasDarwinID", "RunAsUser", "HasExpIcon", "NoPidlAlias",
    "Unused2", "RunWithShimLayer", "ForceNoLinkTrack", "EnableTargetMetadata",
    "DisableLinkPathTracking", "DisableKnownFolderTracking", "DisableKnownFolderAlias",
    "AllowLinkToLink", "UnaliasOnSave", "PreferEnvironmentPath", "KeepLocalIDListForUNCTarget",
]

# StringData, in the order the strings follow one another, with the flag that announces each.
STRING_DATA = [
    ("name", "HasName"),
    ("relative_path", "HasRelativePath"),
    ("working_dir", "HasWorkingDir"),
    ("arguments", "HasArguments"),
    ("icon_location", "HasIconLocation"),
]


class ShellLinkError(ValueError):
    pass


class _Reader:
    def __init__(self, data, codepage):
        self.data = data
        self.codepage = codepage

    def unpack(self, fmt, offset):
        size = struct.calcsize(fmt)
        if offset < 0 or offset + size > len(self.data):
            raise ShellLinkError(f"truncated at offset {offset:#x} (wanted {size} bytes)")
        return struct.unpack_from(fmt, self.data, offset)

    def cstring(self, offset, end):
        """A NUL-terminated string of the system code page, inside [offset, end)."""
        if offset >= end or end > len(self.data):
            raise ShellLinkError(f"string at {offset:#x} lies outside its structure")
        stop = self.data.find(b"\0", offset, end)
        if stop < 0:
            raise ShellLinkError(f"string at {offset:#x} is not terminated")
        return self.data[offset:stop].decode(self.codepage)

    def wstring(self, offset, end):
        """A NUL-terminated UTF-16LE string inside [offset, end)."""
        stop = offset
        while True:
            if stop + 2 > end:
                raise ShellLinkError(f"unicode string at {offset:#x} is not terminated")
            if self.data[stop:stop + 2] == b"\0\0":
                return self.data[offset:stop].decode("utf-16-le")
            stop += 2


def _link_info(reader, start):
    (size, header_size, flags, volume_offset, base_offset, network_offset,
     suffix_offset) = reader.unpack("<7I", start)
    end = start + size
    if header_size < 0x1C or size < header_size or end > len(reader.data):
        raise ShellLinkError("LinkInfo sizes do not fit the file")
    info = {"link_info_flags": flags}
    base_unicode = suffix_unicode = None
    if header_size >= 0x24:
        base_unicode, suffix_unicode = reader.unpack("<2I", start + 0x1C)
    if flags & 0x1:  # VolumeIDAndLocalBasePath
        volume = start + volume_offset
        volume_size, drive_type, serial, label_offset = reader.unpack("<4I", volume)
        if volume_size <= 0x10 or volume + volume_size > end:
            raise ShellLinkError("VolumeID does not fit its LinkInfo")
        info["drive_type"] = drive_type
        info["drive_serial_number"] = serial
        if label_offset == 0x14:
            (unicode_offset,) = reader.unpack("<I", volume + 0x10)
            info["volume_label"] = reader.wstring(volume + unicode_offset, volume + volume_size)
        else:
            info["volume_label"] = reader.cstring(volume + label_offset, volume + volume_size)
        info["local_base_path"] = reader.cstring(start + base_offset, end)
        if base_unicode:
            info["local_base_path_unicode"] = reader.wstring(start + base_unicode, end)
    info["common_path_suffix"] = reader.cstring(start + suffix_offset, end)
    if suffix_unicode:
        info["common_path_suffix_unicode"] = reader.wstring(start + suffix_unicode, end)
    if flags & 0x2:  # CommonNetworkRelativeLinkAndPathSuffix: present, not read further
        info["common_network_relative_link_offset"] = network_offset
    return info, end


def parse(data, codepage="cp1252"):
    """The fields of a shell link file; codepage is the writer's ANSI code page."""
    reader = _Reader(data, codepage)
    (header_size,) = reader.unpack("<I", 0)
    if header_size != HEADER_SIZE:
        raise ShellLinkError(f"header size {header_size:#x}, not {HEADER_SIZE:#x}")
    clsid = uuid.UUID(bytes_le=bytes(reader.unpack("<16s", 4)[0]))
    if clsid != LINK_CLSID:
        raise ShellLinkError(f"class id {clsid}, not the shell link's")
    (flags, attributes, created, accessed, written, file_size, icon_index, show_command, hot_key,
     reserved1, reserved2, reserved3) = reader.unpack("<IIQQQIiIHHII", 20)
    if reserved1 or reserved2 or reserved3:
        raise ShellLinkError("reserved header fields are not zero")
    link = {
        "link_flags": [name for bit, name in enumerate(LINK_FLAGS) if flags >> bit & 1],
        "file_attributes": attributes,
        "creation_time": created,
        "access_time": accessed,
        "write_time": written,
        "file_size": file_size,
        "icon_index": icon_index,
        "show_command": show_command,
        "hot_key": hot_key,
    }
    offset = HEADER_SIZE
    if "HasLinkTargetIDList" in link["link_flags"]:
        (id_list_size,) = reader.unpack("<H", offset)
        offset += 2 + id_list_size
        if offset > len(data):
            raise ShellLinkError("LinkTargetIDList runs past the end of the file")
        link["id_list_size"] = id_list_size
    if "HasLinkInfo" in link["link_flags"] and "ForceNoLinkInfo" not in link["link_flags"]:
        info, offset = _link_info(reader, offset)
        link.update(info)
    unicode = "IsUnicode" in link["link_flags"]
    for key, flag in STRING_DATA:
        if flag not in link["link_flags"]:
            continue
        (count,) = reader.unpack("<H", offset)
        offset += 2
        size = count * 2 if unicode else count
        if offset + size > len(data):
            raise ShellLinkError(f"{key} runs past the end of the file")
        text = data[offset:offset + size]
        link[key] = text.decode("utf-16-le") if unicode else text.decode(codepage)
        offset += size
    link["extra_data_offset"] = offset
    return link


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[1], "rb") as f:
        print(json.dumps(parse(f.read()), ensure_ascii=False, indent=2))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

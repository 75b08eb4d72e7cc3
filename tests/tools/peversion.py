#!/usr/bin/env python3
"""Reads the resources of a Windows PE file as Microsoft documents them: the PE format's
resource directory (.rsrc: directory tables, entries, data entries) and the VS_VERSIONINFO
structure of an RT_VERSION resource (VS_FIXEDFILEINFO, StringFileInfo with its StringTables,
VarFileInfo with its Translation). Used to check from outside the launcher what the build put
into its executables.

    python3 peversion.py FILE.exe    prints the version block, the resource types and the
                                     manifest as JSON
"""

import json
import struct
import sys

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
FIXED_SIGNATURE = 0xFEEF04BD


class PeError(Exception):
    pass


def _u16(data, offset):
    if offset + 2 > len(data):
        raise PeError("read past the end at %#x" % offset)
    return struct.unpack_from("<H", data, offset)[0]


def _u32(data, offset):
    if offset + 4 > len(data):
        raise PeError("read past the end at %#x" % offset)
    return struct.unpack_from("<I", data, offset)[0]


def _sections(data):
    if data[:2] != b"MZ":
        raise PeError("no MZ header")
    pe = _u32(data, 0x3C)
    if data[pe:pe + 4] != b"PE\0\0":
        raise PeError("no PE signature")
    coff = pe + 4
    count = _u16(data, coff + 2)
    optional_size = _u16(data, coff + 16)
    optional = coff + 20
    magic = _u16(data, optional)
    if magic == 0x20B:  # PE32+
        directories = optional + 112
    elif magic == 0x10B:  # PE32
        directories = optional + 96
    else:
        raise PeError("unknown optional header magic %#x" % magic)
    resource_rva = _u32(data, directories + 2 * 8)  # IMAGE_DIRECTORY_ENTRY_RESOURCE
    table = optional + optional_size
    sections = []
    for i in range(count):
        s = table + 40 * i
        name = data[s:s + 8].rstrip(b"\0").decode("ascii", "replace")
        virtual_size, virtual_address, raw_size, raw_pointer = struct.unpack_from("<IIII", data, s + 8)
        sections.append((name, virtual_address, max(virtual_size, raw_size), raw_pointer))
    return resource_rva, sections


def _offset(sections, rva):
    for _, address, size, pointer in sections:
        if address <= rva < address + size:
            return pointer + rva - address
    raise PeError("address %#x lies in no section" % rva)


def resources(data):
    """{type id: {name id: {language: bytes}}} of the file's resource directory."""
    rva, sections = _sections(data)
    if rva == 0:
        return {}
    root = _offset(sections, rva)

    def directory(offset):
        named, ids = _u16(data, offset + 12), _u16(data, offset + 14)
        for i in range(named + ids):
            entry = offset + 16 + 8 * i
            name, target = _u32(data, entry), _u32(data, entry + 4)
            if name & 0x80000000:  # a name string: length, then UTF-16
                at = root + (name & 0x7FFFFFFF)
                key = data[at + 2:at + 2 + 2 * _u16(data, at)].decode("utf-16-le")
            else:
                key = name
            yield key, target

    tree = {}
    for type_id, type_target in directory(root):
        if not type_target & 0x80000000:
            raise PeError("type entry is no directory")
        names = tree.setdefault(type_id, {})
        for name_id, name_target in directory(root + (type_target & 0x7FFFFFFF)):
            if not name_target & 0x80000000:
                raise PeError("name entry is no directory")
            languages = names.setdefault(name_id, {})
            for language, data_entry in directory(root + (name_target & 0x7FFFFFFF)):
                if data_entry & 0x80000000:
                    raise PeError("language entry is no data entry")
                entry = root + data_entry
                data_rva, size = _u32(data, entry), _u32(data, entry + 4)
                start = _offset(sections, data_rva)
                if start + size > len(data):
                    raise PeError("resource data past the end")
                languages[language] = data[start:start + size]
    return tree


def _align(n):
    return (n + 3) & ~3


def _node(block, offset):
    """One node: wLength, wValueLength, wType, szKey, padding, Value, padding, Children."""
    length, value_length, kind = struct.unpack_from("<HHH", block, offset)
    if length < 6 or offset + length > len(block):
        raise PeError("node length %d at %#x does not fit" % (length, offset))
    end = offset + length
    pos = offset + 6
    key_end = pos
    while _u16(block, key_end) != 0:
        key_end += 2
    key = block[pos:key_end].decode("utf-16-le")
    pos = _align(key_end + 2)
    value_bytes = value_length * 2 if kind == 1 else value_length
    value = block[pos:min(pos + value_bytes, end)]
    pos = _align(pos + value_bytes)
    children = []
    while pos + 6 <= end:
        child = _node(block, pos)
        children.append(child)
        pos = _align(pos + child["length"])
    return {"length": length, "key": key, "type": kind, "value": value, "children": children}


def _text(value):
    text = value.decode("utf-16-le", "replace")
    return text.split("\0", 1)[0]


def version_info(block):
    root = _node(block, 0)
    if root["key"] != "VS_VERSION_INFO":
        raise PeError("root key is %r" % root["key"])
    info = {}
    fixed = root["value"]
    if len(fixed) >= 52:
        signature, _, ms, ls, pms, pls = struct.unpack_from("<IIIIII", fixed, 0)
        if signature != FIXED_SIGNATURE:
            raise PeError("VS_FIXEDFILEINFO signature %#x" % signature)
        info["FileVersion"] = "%d.%d.%d.%d" % (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
        info["ProductVersion"] = "%d.%d.%d.%d" % (pms >> 16, pms & 0xFFFF, pls >> 16, pls & 0xFFFF)
        info["FileOS"], info["FileType"] = struct.unpack_from("<II", fixed, 32)
    strings, translations = {}, []
    for child in root["children"]:
        if child["key"] == "StringFileInfo":
            for table in child["children"]:
                strings[table["key"]] = {s["key"]: _text(s["value"]) for s in table["children"]}
        elif child["key"] == "VarFileInfo":
            for var in child["children"]:
                if var["key"] == "Translation":
                    value = var["value"]
                    for i in range(0, len(value) - 3, 4):
                        language, code_page = struct.unpack_from("<HH", value, i)
                        translations.append("%04x%04x" % (language, code_page))
    return {"fixed": info, "strings": strings, "translations": translations}


def describe(path):
    with open(path, "rb") as f:
        data = f.read()
    tree = resources(data)
    out = {"types": sorted(t for t in tree if isinstance(t, int))}
    versions = tree.get(RT_VERSION, {})
    if versions:
        first = next(iter(versions.values()))
        out["version"] = version_info(next(iter(first.values())))
    manifests = tree.get(RT_MANIFEST, {})
    if manifests:
        first = next(iter(manifests.values()))
        out["manifest"] = next(iter(first.values())).decode("utf-8")
    groups = tree.get(RT_GROUP_ICON, {})
    if groups:
        group = next(iter(next(iter(groups.values())).values()))
        _, _, count = struct.unpack_from("<HHH", group, 0)
        # GRPICONDIRENTRY: width, height (0 means 256), colours, reserved, planes, bit count,
        # bytes, icon id
        out["icons"] = [
            {"width": w or 256, "height": h or 256, "bits": bits, "id": icon_id,
             "present": icon_id in tree.get(RT_ICON, {})}
            for w, h, _, _, _, bits, _, icon_id in
            (struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i) for i in range(count))]
    return out


def main():
    print(json.dumps(describe(sys.argv[1]), ensure_ascii=False, indent=2))


if __name__ == "__main__":
    main()

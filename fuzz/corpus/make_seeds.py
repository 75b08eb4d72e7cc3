#!/usr/bin/env python3
"""Writes the fuzz seed corpora: fuzz/corpus/<target>/<seed>. Small, hand-made inputs that reach
each parser's every branch quickly; `make fuzz` starts from them and the test suite replays them.

  python3 fuzz/corpus/make_seeds.py [TARGET...]   (all targets when none is named)

Data files come from the independent writer in tests/shell/fixtures/zeldat.py; everything else is
built here from the formats' published layouts. Ciphered seeds use random IVs, so a rerun
changes their bytes, not their shape.
"""
import json
import os
import shutil
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "shell", "fixtures"))
import zeldat  # noqa: E402

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes  # noqa: E402

SEEDS = {}


def seed(target, name, data):
    SEEDS.setdefault(target, {})[name] = data if isinstance(data, bytes) else data.encode("utf-8")


# ---- binary component streams ("TPF0" is added by the fuzz target) -------------------------

def sstr(text):
    b = text.encode("utf-8")
    return bytes([len(b)]) + b


def prop(name, value):
    return sstr(name) + value


def extended(mantissa, exponent, negative=False):
    return b"\x05" + struct.pack("<QH", mantissa, exponent | (0x8000 if negative else 0))


EVERY_VALUE = b"".join([
    prop("Nothing", b"\x00"),
    prop("Lines.Strings", b"\x01" + b"\x06\x03one" + b"\x12" + struct.pack("<I", 2) + "二行".encode("utf-16-le") + b"\x00"),
    prop("Left", b"\x02\xF5"),
    prop("Top", b"\x03" + struct.pack("<h", -300)),
    prop("Width", b"\x04" + struct.pack("<i", 100000)),
    prop("Ratio", extended(0x8000000000000000, 16383 + 7)),          # 128.0
    prop("Minus", extended(0xC000000000000000, 16383, negative=True)),  # -1.5
    prop("Caption", b"\x06\x05hello"),
    prop("Color", b"\x07\x09clBtnFace"),
    prop("Visible", b"\x08"),
    prop("Enabled", b"\x09"),
    prop("Picture.Data", b"\x0A" + struct.pack("<I", 12) + b"\x89PNG\r\n\x1a\n\0\0\0\0"),
    prop("Font.Style", b"\x0B" + sstr("fsBold") + sstr("fsItalic") + b"\x00"),
    prop("Hint", b"\x0C" + struct.pack("<I", 300) + b"L" * 300),
    prop("PopupMenu", b"\x0D"),
    prop("Panels", b"\x0E" + b"\x01" + prop("Width", b"\x02\x32") + b"\x00"
         + b"\x02\x05\x01" + prop("Text", b"\x06\x01x") + b"\x00" + b"\x00"),
    prop("Single", b"\x0F" + struct.pack("<f", 0.5)),
    prop("Money", b"\x10" + struct.pack("<q", 15000)),
    prop("When", b"\x11" + struct.pack("<d", 45000.25)),
    prop("Title", b"\x12" + struct.pack("<I", 3) + "登陆器".encode("utf-16-le")),
    prop("Big", b"\x13" + struct.pack("<q", -(2 ** 40))),
    prop("Url", b"\x14" + struct.pack("<I", 6) + "服务".encode("utf-8")),
    prop("Scale", b"\x15" + struct.pack("<d", 2.25)),
])


def obj(cls, name, props=b"", children=b"", prefix=b""):
    return prefix + sstr(cls) + sstr(name) + props + b"\x00" + children + b"\x00"


seed("fuzz_form_stream", "every-value-type", obj("TMainForm", "MainForm", EVERY_VALUE))
seed("fuzz_form_stream", "prefixes-and-children", obj(
    "TMainForm", "MainForm", prop("ClientWidth", b"\x03" + struct.pack("<h", 977)),
    obj("TuStartBtton", "Start", prop("Left", b"\x03" + struct.pack("<h", 700)), prefix=b"\xF1")
    + obj("TImage", "Logo", prop("Align", b"\x07\x08alClient"), prefix=b"\xF2\x02\x00")
    + obj("TFrame", "Frame1", b"", obj("TLabel", "", prop("Caption", b"\x06\x01a")), prefix=b"\xF4")))
seed("fuzz_form_stream", "empty-root", obj("TForm", ""))

# ---- text forms ---------------------------------------------------------------------------------

TEXT_FORM = """object MainForm: TMainForm
  Left = -8
  Top = $7F
  ClientWidth = 977
  Caption = 'Zel '#30331#38470'''s'#13#10 +
    'second'
  Ratio = 1.5
  Small = 2.5s
  Money = 15000c
  When = 45000.25d
  Big = 1099511627776
  Visible = False
  Enabled = True
  PopupMenu = nil
  Tag = Null
  Color = clBtnFace
  Font.Style = [fsBold, fsItalic]
  Anchors = []
  Lines.Strings = (
    'one'
    'two')
  Picture.Data = {
    89504E470D0A1A0A
    0000}
  Panels = <
    item
      Width = 50
    end
    item [3]
      Text = 'x'
    end>
  object Start: TuStartBtton [0]
    Left = 700
  end
  inherited Logo: TImage
  end
  inline Frame1: TFrame
    object L: TLabel
    end
  end
end
"""
seed("fuzz_form_text", "every-value-type.txt", TEXT_FORM)
seed("fuzz_form_text", "utf8-bom.txt", "\ufeffobject 登陆: TForm\n  Caption = '热血传奇'\nend\n")
seed("fuzz_form_text", "ansi-936.txt", "object F: TForm\n  Caption = '热血传奇'\nend\n".encode("gbk"))
seed("fuzz_form_text", "class-only.txt", "OBJECT TForm END")

# ---- data files (the target's first byte: odd = whole file, even = wrapped skin | section) ------

form = b"TPF0" + obj("TMainForm", "MainForm", prop("ClientWidth", b"\x03" + struct.pack("<h", 977)),
                     obj("TuStartBtton", "Start", prop("Left", b"\x03" + struct.pack("<h", 700))))
entries = [zeldat.embedded_entry("ZelQarix\\ini", "launcher.ini", "[客户端]\r\nx=1\r\n".encode("gbk"), replace=True),
           zeldat.embedded_entry("$data", "z.bin", zlib.compress(b"z" * 500), zipped=True)]
values = dict(zeldat.RECORD_VALUES)
for variant in ("ansi", "utf16"):
    seed("fuzz_data_file", f"whole-{variant}",
         b"\x01" + zeldat.data_file(values, form, extra=b"E" * 5, entries=entries, variant=variant))
seed("fuzz_data_file", "whole-no-skin", b"\x01" + zeldat.data_file(values, None, entries=entries))
seed("fuzz_data_file", "whole-skin-size-7fffffff",
     b"\x01" + zeldat.data_file(values, form, skin_size=0x7FFFFFFF))
body = form[4:]
section = zeldat.embedded_entry("dir", "f.txt", b"x" * 8)
seed("fuzz_data_file", "wrapped", b"\x20" + body + b"\0" * (len(section) - len(body)) + section
     if len(body) < len(section) else b"\x20" + body + section)

# ---- version blocks ---------------------------------------------------------------------------

def node(key, typ, value, value_length, children=()):
    out = bytearray(6) + (key + "\0").encode("utf-16-le")
    while len(out) % 4:
        out += b"\0"
    out += value
    for child in children:
        while len(out) % 4:
            out += b"\0"
        out += child
    struct.pack_into("<HHH", out, 0, len(out), value_length, typ)
    return bytes(out)


def version_block(strings, language=0x0804, code_page=0x04B0):
    entries = [node(k, 1, (v + "\0").encode("utf-16-le"), len(v) + 1) for k, v in strings]
    table = node(f"{language:04X}{code_page:04X}", 1, b"", 0, entries)
    fixed = struct.pack("<13I", 0xFEEF04BD, 0x10000, 0x10002, 0x30004, 0x10002, 0x30004, 0x3F, 0, 0x40004, 1, 0, 0, 0)
    return node("VS_VERSION_INFO", 0, fixed, len(fixed), [
        node("StringFileInfo", 1, b"", 0, [table]),
        node("VarFileInfo", 1, b"", 0, [node("Translation", 0, struct.pack("<HH", language, code_page), 4)])])


BLOCK = version_block([("FileDescription", "游戏登陆器"), ("FileVersion", "1.2.3.4")])


def pe(block, plus):
    optional_size = 240 if plus else 224
    table = 0x40 + 4 + 20 + optional_size
    raw = 0x400
    img = bytearray(raw + 0x58 + len(block))
    img[0:2] = b"MZ"
    struct.pack_into("<I", img, 0x3C, 0x40)
    img[0x40:0x44] = b"PE\0\0"
    struct.pack_into("<HH", img, 0x44, 0x8664 if plus else 0x14C, 1)
    struct.pack_into("<H", img, 0x54, optional_size)
    struct.pack_into("<H", img, 0x58, 0x20B if plus else 0x10B)
    directories = 0x58 + (112 if plus else 96)
    struct.pack_into("<I", img, directories - 4, 16)
    struct.pack_into("<II", img, directories + 16, 0x1000, 0x58 + len(block))
    img[table:table + 5] = b".rsrc"
    struct.pack_into("<IIII", img, table + 8, 0x58 + len(block), 0x1000, 0x58 + len(block), raw)
    # type 16 -> name 1 -> language 0x0804 -> data entry
    for at, ident, target in ((0, 16, 0x80000018), (0x18, 1, 0x80000030), (0x30, 0x0804, 0x48)):
        struct.pack_into("<H", img, raw + at + 14, 1)
        struct.pack_into("<II", img, raw + at + 16, ident, target)
    struct.pack_into("<II", img, raw + 0x48, 0x1058, len(block))
    img[raw + 0x58:] = block
    return bytes(img)


def elf(block, is64):
    names = b"\0.shstrtab\0.zelversion\0"
    header_size, entry_size = (64, 64) if is64 else (52, 40)
    names_at = header_size
    block_at = names_at + len(names)
    block_at += (-block_at) % 4
    sections_at = block_at + len(block)
    sections_at += (-sections_at) % 8
    img = bytearray(sections_at + 3 * entry_size)
    img[0:6] = b"\x7fELF" + bytes([2 if is64 else 1, 1])
    img[6] = 1
    if is64:
        struct.pack_into("<Q", img, 0x28, sections_at)
        struct.pack_into("<HHH", img, 0x3A, entry_size, 3, 1)
    else:
        struct.pack_into("<I", img, 0x20, sections_at)
        struct.pack_into("<HHH", img, 0x2E, entry_size, 3, 1)
    img[names_at:names_at + len(names)] = names
    img[block_at:block_at + len(block)] = block
    for i, (name, offset, size) in enumerate(((0, 0, 0), (1, names_at, len(names)), (11, block_at, len(block)))):
        at = sections_at + i * entry_size
        struct.pack_into("<I", img, at, name)
        if is64:
            struct.pack_into("<QQ", img, at + 0x18, offset, size)
        else:
            struct.pack_into("<II", img, at + 0x10, offset, size)
    return bytes(img)


seed("fuzz_version_info", "pe32", pe(BLOCK, False))
seed("fuzz_version_info", "pe32plus", pe(BLOCK, True))
seed("fuzz_version_info", "elf64", elf(BLOCK, True))
seed("fuzz_version_info", "elf32", elf(BLOCK, False))
seed("fuzz_version_info", "bare-block", BLOCK)
seed("fuzz_version_info", "bare-block-english", version_block([("FileDescription", "x")], 0x0409, 0x04E4))

# ---- profile files ----------------------------------------------------------------------------

seed("fuzz_profile_file", "launcher-936.ini",
     "[客户端]\r\n默认账号=玩家\r\n分辨率=8\r\n\r\n[Config]\r\nFullScreen=1\r\n".encode("gbk"))
seed("fuzz_profile_file", "utf8-bom.ini", "\ufeff[Setup]\nServerId=101\n; comment\nname = spaced value \n".encode("utf-8"))
seed("fuzz_profile_file", "odd-shapes.ini",
     b"orphan=1\r\n[A]\r\nnoequals\r\n=empty key\r\n[a]\r\nK=dup\r\n[ B \r\nk=v\r\n[]\r\nx=\r\n")
seed("fuzz_profile_file", "empty.ini", b"")

# ---- codec texts ------------------------------------------------------------------------------

# DES text: first byte % 12 = key length, the key, then hexadecimal cipher text. The values are
# the known answers of tests/core/DesTextTest.cpp for the key "key".
seed("fuzz_des_text", "known-answer", b"\x03key" + b"F5CB455E486284E6")
seed("fuzz_des_text", "full-pad-block", b"\x03key" + b"A07F066E1882C4A1A07F066E1882C4A1")
seed("fuzz_des_text", "odd-lower-and-junk", b"\x0Babcdefghijk" + b"f5cb455e486284e6F")
seed("fuzz_des_text", "not-hex", b"\x00" + b"XYZ")

# Crypto pack: first byte picks the piece size, the rest is cipher text under the target's pass
# phrase, one of each body class.
for length in (1, 7, 8, 9, 16, 23):
    seed("fuzz_crypto_pack", f"length-{length}",
         bytes([length % 17]) + zeldat.encipher(zeldat.OUTER, bytes(range(length))))
seed("fuzz_crypto_pack", "iv-only", b"\x03" + b"\x01" * 8)

# ---- gate frames ------------------------------------------------------------------------------

ALPHABET = b"<>ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz~[]&^|?@{}"


def six_bit(data):
    out = bytearray()
    for i in range(0, len(data), 3):
        chunk = data[i:i + 3]
        b = chunk + b"\0" * (3 - len(chunk))
        out += bytes([ALPHABET[b[0] >> 2], ALPHABET[((b[0] & 3) << 4) | (b[1] >> 4)]])
        out += bytes([ALPHABET[((b[1] & 15) << 2) | (b[2] >> 6)]]) if len(chunk) > 1 else b"="
        out += bytes([ALPHABET[b[2] & 63]]) if len(chunk) > 2 else b"="
    return bytes(out)


GATE_KEY = b"gatekeeper@zel-qarix.cn"[:16]


def header(recog, ident, param=0, tag=0, series=0):
    plain = struct.pack("<iHHHH", recog, ident, param, tag, series).ljust(32, b"\0")
    return six_bit(Cipher(algorithms.AES(GATE_KEY), modes.ECB()).encryptor().update(plain))


replies = [(1, 504), (-2, 505), (0, 505), (1, 505), (7, 505), (1, 506), (-1, 507), (3, 507), (1, 508),
           (-3, 509), (0, 509), (5, 509), (0, 1)]
frames = b"".join(b"#" + header(r, i) + b"!" for r, i in replies)
seed("fuzz_gate_codec", "header", header(-2, 505))
seed("fuzz_gate_codec", "header-with-line-breaks", header(1, 504)[:20] + b"\r\n" + header(1, 504)[20:])
seed("fuzz_gate_codec", "text", six_bit("账号 test".encode("utf-8")))
seed("fuzz_gate_codec", "fill-and-junk", b"AB==CD=\x00\xff~[]&")
# Gate reads: first byte bit 0 = a challenge comes first, the rest / 2 + 1 = piece size.
seed("fuzz_gate_read", "replies-whole", b"\xFE" + frames)
seed("fuzz_gate_read", "replies-in-pieces", b"\x0A" + b"junk" + frames + b"#+GOOD!#" + header(1, 506))
seed("fuzz_gate_read", "challenge-then-reply",
     b"\x05" + b"#" + six_bit(b"challenge text") + b"!" + b"#" + header(1, 508) + b"payload!")
seed("fuzz_gate_read", "no-frame-end", b"\x00" + b"#" + b"A" * 300)

# ---- catalogue documents (first byte: 0 mod info, 1 server list, 2 update catalogue) ------------

MOD, SRVLIST, UPDATE = b"\x00", b"\x01", b"\x02"
CONTENT = os.path.join(ROOT, "demo", "publisher", "content")
for name, kind in (("mod.json", MOD), ("srvlist.json", SRVLIST), ("update.json", UPDATE)):
    with open(os.path.join(CONTENT, name), encoding="utf-8") as f:
        text = f.read().replace("${base}", "http://127.0.0.1:8080")
    text = text.replace('"${gate:s1}"', '"7000"').replace('"${gate:s2}"', '"7001"').replace('"${gate:test}"', '"7002"')
    seed("fuzz_catalogue", "demo-" + name, kind + text.encode("utf-8"))

doc = lambda value: json.dumps(value, ensure_ascii=False).encode("utf-8")
seed("fuzz_catalogue", "mod-number-forms.json", MOD + doc({
    "resURL": "http://r/", "urlsuffix": "$1F", "currVersion": "0x10", "reviewVersion": 2.5, "refer": True,
    "modData": [{"id": 7, "name": "甲", "srvlist": "http://s/list.json", "gameid": "$20"},
                {"id": "x", "name": None}, []]}))
seed("fuzz_catalogue", "mod-huge-urlsuffix.json", MOD + b'{"urlsuffix":1e300,"modData":[]}')
seed("fuzz_catalogue", "srvlist-shapes.json", SRVLIST + doc({
    "srvRoot": "zel", "whitelist": ["10.0.0.1", "not an ip", 5],
    "serverGroup": [{"tag": "2", "hide": 1, "name": "隐藏"}, {"tag": -1, "name": ""}],
    "serverData": [{"tag": 2, "srvip": "", "srvid": "abc", "srvname": "无地址", "port": 7000, "state": "9"},
                   {"tag": "0x2", "srvip": "::1", "srvid": 1, "port": "70000", "beta": 1}]}))
seed("fuzz_catalogue", "srvlist-huge-tag.json",
     SRVLIST + b'{"serverGroup":[{"tag":1e300,"name":"g"}],"serverData":[{"tag":1e300,"srvid":"1","port":"1"}]}')
seed("fuzz_catalogue", "update-shapes.json", UPDATE + doc({
    "FirstVer": "2.0.0", "FPathUrl": "http://c/patch.zip", "LoginURL": "http://c/ZelLogin.zip",
    "LoginVerFile": "ver.txt", "LoginVerMD5": "044df733124c4c97a10991b090c52b2d", "LoginVerZip": 1,
    "DatURL": "http://c/ZelLogin.dat", "DatVerMD5": "", "DatVerZip": "1",
    "UpdateItem": [
        {"Md5": "", "Url": "http://c/a", "Path": "$res", "FileName": "a.bin", "Zip": 1, "DownType": 1},
        {"Md5": "00", "Url": "http://c/b", "Path": "..\\..\\etc", "FileName": "passwd", "Zip": 0, "DownType": 2},
        {"Md5": "x", "Url": "", "Path": ".\\data", "FileName": "", "Zip": "z", "DownType": "3"}]}))
for kind, label in ((MOD, "mod"), (SRVLIST, "srvlist"), (UPDATE, "update")):
    seed("fuzz_catalogue", label + "-not-an-object.json", kind + b"[1, 2, 3]")
    seed("fuzz_catalogue", label + "-broken.json", kind + b'{"modData": [')


# ---- remembered-account documents (first byte bit 0: odd = whole ini file, even = the document's
# ANSI bytes, which the target enciphers; bit 2 = save and remove after the read; bit 1 = the save
# keeps the password) ------------------------------------------------------------------------------

def des_hex(text):
    # Single DES, ECB, each padding byte holding the pad length, under the key text's first 8 bytes.
    from cryptography.hazmat.decrepit.ciphers.algorithms import TripleDES
    data = text.encode("gbk")
    pad = 8 - len(data) % 8
    data += bytes([pad]) * pad
    encryptor = Cipher(TripleDES(b"tQm7vDk2" * 3), modes.ECB()).encryptor()
    return (encryptor.update(data) + encryptor.finalize()).hex().upper()


def account(name, pw="", server="101", ratio="1024*768", box=0):
    # Keys in the order the store's writer dumps them.
    return {"Pw": pw, "ResolutionRatio": ratio, "acount": name, "comBoxInfo": box, "gSrvid": server}


FIVE = {"Username": [account(f"玩家{i}", f"pw{i}", str(100 + i), box=i) for i in range(5)]}
compact = lambda value: json.dumps(value, ensure_ascii=False, separators=(",", ":"))
seed("fuzz_remembered_accounts", "one-account", b"\x02" + compact({"Username": [account("玩家", "pw")]}).encode("gbk"))
seed("fuzz_remembered_accounts", "five-accounts", b"\x00" + compact(FIVE).encode("gbk"))
seed("fuzz_remembered_accounts", "saved-account-present", b"\x02" + compact(
    {"Username": [account("fuzz账号", "old"), account("fuzz账号", box=9)]}).encode("gbk"))
seed("fuzz_remembered_accounts", "member-shapes", b"\x00" + compact({"Username": [
    {"acount": 12345, "Pw": None, "gSrvid": 7, "comBoxInfo": 18446744073709551615},
    {"acount": "x", "comBoxInfo": -5, "ResolutionRatio": ["a"]}, 3, "text", []], "Other": {}}).encode("gbk"))
seed("fuzz_remembered_accounts", "no-username", b"\x00" + b'{"users":[]}')
seed("fuzz_remembered_accounts", "username-not-array", b"\x00" + b'{"Username":{"acount":"a"}}')
# Cut short after the third record: the repair keeps what precedes the fifth closing brace.
seed("fuzz_remembered_accounts", "cut-short", b"\x00" + compact(FIVE).encode("gbk")[:250])
seed("fuzz_remembered_accounts", "seven-unclosed", b"\x02" + (
    '{"Username":[' + ",".join(compact(account(f"a{i}")) for i in range(7))).encode("gbk"))
seed("fuzz_remembered_accounts", "not-json", b"\x00" + "你好".encode("gbk"))
ini = lambda body: ("[Setup]\r\nServerId=101\r\n[UerID]\r\n" + body + "\r\n").encode("gbk")
seed("fuzz_remembered_accounts", "ini-outside-written",
     b"\x01" + ini("pams=" + des_hex(compact({"Username": [account("外部账号", "pw1", "7", box=2)]}))))
seed("fuzz_remembered_accounts", "ini-odd-lower-hex", b"\x03" + ini("pams=" + des_hex('{"Username":[]}').lower() + "F"))
seed("fuzz_remembered_accounts", "ini-not-hex", b"\x01" + ini("pams=ZZ12"))
seed("fuzz_remembered_accounts", "ini-empty-value", b"\x01" + ini("pams="))
seed("fuzz_remembered_accounts", "ini-no-key", b"\x01" + ini("other=1"))
seed("fuzz_remembered_accounts", "ini-no-section", b"\x03" + b"[Setup]\r\nServerId=101\r\n")
for name, data in list(SEEDS["fuzz_remembered_accounts"].items()):
    seed("fuzz_remembered_accounts", name + "-then-save", bytes([data[0] | 4]) + data[1:])


def main():
    wanted = set(sys.argv[1:]) or set(SEEDS)
    for target, files in SEEDS.items():
        if target not in wanted:
            continue
        folder = os.path.join(HERE, target)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        for name, data in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())

/*
 * Checks the version-resource reader at three levels: a block from BuildVersionInfo read directly,
 * that block wrapped in a hand-built Windows executable written to disk, and the project's own
 * binaries. peWith lays out a small PE image that the reader accepts, in either the 32-bit or the
 * 64-bit optional-header form. It has one .rsrc section whose three-level resource tree leads to
 * the block. Cut and damaged copies of that image, and of the Linux binary's ELF headers, must
 * give an empty string, never a crash or a partial value.
 */
#include "platform/VersionInfo.h"

#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace zel;

namespace {

const quint16 kVersion[4] = {1, 2, 3, 4};

QByteArray block()
{
    return BuildVersionInfo({{QStringLiteral("FileDescription"), QStringLiteral("游戏登陆器")},
                             {QStringLiteral("FileVersion"), QStringLiteral("1.2.3.4")}},
                            kVersion);
}

// Writes value little-endian at byte offset at, overwriting sizeof(T) bytes; the caller keeps at +
// sizeof(T) within the image.
template <typename T> void put(QByteArray &image, qsizetype at, T value)
{
    qToLittleEndian(value, image.data() + at);
}

// A minimal Windows executable whose only section holds a resource tree with the block as its
// RT_VERSION resource.
QByteArray peWith(const QByteArray &versionBlock, bool pe32Plus)
{
    // Optional-header size: 224 for PE32 and 240 for PE32+, whose 64-bit fields add 16 bytes.
    const quint16 optionalSize = pe32Plus ? 240 : 224;
    // The section table follows the PE signature (4 bytes), the COFF header (20) and the optional
    // header; for PE32 that is 0x40 + 24 + 224 = 0x138, well before the section data at 0x400.
    const qsizetype sectionTable = 0x40 + 4 + 20 + optionalSize;
    const qsizetype raw = 0x400;
    // Zero-filled, so every header field not set below reads as 0; the section holds 0x58 bytes of
    // resource tree and data entry, then the block.
    QByteArray image(raw + 0x58 + versionBlock.size(), '\0');
    image[0] = 'M';
    image[1] = 'Z';
    // e_lfanew: the PE signature starts at 0x40, right after the 64-byte DOS header.
    put<quint32>(image, 0x3C, 0x40);
    image.replace(0x40, 4, QByteArray("PE\0\0", 4));
    // COFF Machine is AMD64 for PE32+ and i386 otherwise; then come one section and, at COFF
    // offset 16, the optional-header size.
    put<quint16>(image, 0x44, pe32Plus ? 0x8664 : 0x14C);
    put<quint16>(image, 0x46, 1);
    put<quint16>(image, 0x54, optionalSize);
    const qsizetype optional = 0x58;
    // Optional-header magic: 0x20B marks PE32+ and 0x10B PE32.
    put<quint16>(image, optional, pe32Plus ? 0x20B : 0x10B);
    // Data directories start 96 bytes into a PE32 optional header and 112 into PE32+; the dword
    // just before them is NumberOfRvaAndSizes.
    const qsizetype directories = optional + (pe32Plus ? 112 : 96);
    put<quint32>(image, directories - 4, 16);
    // Directory 2, the resource table, is 16 bytes in; its RVA is the section's virtual address
    // 0x1000, and its size covers the tree and the block.
    put<quint32>(image, directories + 16, 0x1000);
    put<quint32>(image, directories + 20, quint32(0x58 + versionBlock.size()));
    // Section header: name, virtual size, virtual address, raw size and raw offset 0x400, so RVA
    // 0x1000 + n maps to file offset 0x400 + n.
    image.replace(sectionTable, 5, ".rsrc");
    put<quint32>(image, sectionTable + 8, quint32(0x58 + versionBlock.size()));
    put<quint32>(image, sectionTable + 12, 0x1000);
    put<quint32>(image, sectionTable + 16, quint32(0x58 + versionBlock.size()));
    put<quint32>(image, sectionTable + 20, raw);
    // Type 16 → name 1 → language 0x0804 → data entry.
    put<quint16>(image, raw + 14, 1);
    // Each directory has a 16-byte header whose last word counts ID entries, followed by 8-byte
    // entries: the ID, then an offset whose high bit marks a subdirectory, here at 0x18.
    put<quint32>(image, raw + 16, 16);
    put<quint32>(image, raw + 20, 0x80000018);
    put<quint16>(image, raw + 0x18 + 14, 1);
    put<quint32>(image, raw + 0x18 + 16, 1);
    put<quint32>(image, raw + 0x18 + 20, 0x80000030);
    // The language entry's offset lacks the high bit, so 0x48 is a data entry rather than a
    // directory.
    put<quint16>(image, raw + 0x30 + 14, 1);
    put<quint32>(image, raw + 0x30 + 16, 0x0804);
    put<quint32>(image, raw + 0x30 + 20, 0x48);
    // The data entry's first field is an RVA, not a section offset: 0x1000 + 0x58 is where the
    // block is copied below.
    put<quint32>(image, raw + 0x48, 0x1058);
    put<quint32>(image, raw + 0x4C, quint32(versionBlock.size()));
    image.replace(raw + 0x58, versionBlock.size(), versionBlock);
    return image;
}

} // namespace

TEST(VersionInfo, ReadsTheFirstTranslationsStrings)
{
    EXPECT_EQ(VersionStringFromBlock(block(), QStringLiteral("FileDescription")),
              QStringLiteral("游戏登陆器"));
    // Key lookup ignores case.
    EXPECT_EQ(VersionStringFromBlock(block(), QStringLiteral("fileversion")), QStringLiteral("1.2.3.4"));
    // A key the block lacks gives an empty QString.
    EXPECT_EQ(VersionStringFromBlock(block(), QStringLiteral("CompanyName")), QString());
    // A translation without its string table gives nothing.
    const QByteArray english = BuildVersionInfo({{QStringLiteral("FileDescription"), QStringLiteral("x")}},
                                                kVersion, 0x0409, 0x04B0);
    // Each UTF-16LE occurrence of the text 0409 becomes 0804, so the string table's name no longer
    // matches the binary translation value.
    QByteArray mismatched = english;
    mismatched.replace(QByteArray("0\0"
                                  "4\0"
                                  "0\0"
                                  "9\0",
                                  8),
                       QByteArray("0\0"
                                  "8\0"
                                  "0\0"
                                  "4\0",
                                  8));
    EXPECT_EQ(VersionStringFromBlock(english, QStringLiteral("FileDescription")), QStringLiteral("x"));
    EXPECT_EQ(VersionStringFromBlock(mismatched, QStringLiteral("FileDescription")), QString());
}

TEST(VersionInfo, WindowsExecutablesOfBothKinds)
{
    QTemporaryDir dir;
    // Writes a PE32 image and then a PE32+ image; both must give the same strings.
    for (bool plus : {false, true}) {
        const QString path = dir.filePath(plus ? QStringLiteral("x64.exe") : QStringLiteral("x86.exe"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(peWith(block(), plus));
        file.close();
        EXPECT_EQ(GetFileDescription(path), QStringLiteral("游戏登陆器"));
        EXPECT_EQ(GetFileVersionText(path), QStringLiteral("1.2.3.4"));
    }
    // A file that does not exist gives an empty string, not an error.
    EXPECT_EQ(GetFileDescription(dir.filePath(QStringLiteral("absent.exe"))), QString());
}

TEST(VersionInfo, OurOwnBinariesCarryTheirBlock)
{
    // ZELPACK_PATH is a macro holding the tool's path; the assertion prints it when the file is
    // missing.
    const QString zelpack = QStringLiteral(ZELPACK_PATH);
    ASSERT_TRUE(QFile::exists(zelpack)) << zelpack.toStdString();
    EXPECT_EQ(GetFileDescription(zelpack), QStringLiteral("ZelLogin data file tool"));
    EXPECT_EQ(GetFileVersionText(zelpack), QStringLiteral("1.0.0.0"));
#ifdef Q_OS_WIN
    // The Windows programs carry a VERSIONINFO resource; the test program itself has none.
    const QString launcher = QStringLiteral(ZELLOGIN_PATH);
    ASSERT_TRUE(QFile::exists(launcher)) << launcher.toStdString();
    EXPECT_EQ(GetFileDescription(launcher), QStringLiteral("游戏登陆器"));
    EXPECT_EQ(GetFileVersionText(launcher), QStringLiteral("1.0.0.0"));
    // Any string key can be read, not only the two with their own helpers.
    EXPECT_EQ(ReadVersionString(launcher, QStringLiteral("OriginalFilename")),
              QStringLiteral("ZelLogin.exe"));
    EXPECT_EQ(GetFileDescription(QCoreApplication::applicationFilePath()), QString());
#else
    // The running test binary, which carries no block.
    EXPECT_EQ(GetFileDescription(QStringLiteral("/proc/self/exe")), QString());
#endif
}

TEST(VersionInfo, TruncatedAndLyingFilesGiveNothing)
{
    const QByteArray good = peWith(block(), false);
    // Each seventh prefix of the good image must give nothing or the full description, never a
    // partial or garbled string.
    for (qsizetype cut = 0; cut < good.size(); cut += 7) {
        const QString description = VersionStringFromImage(good.left(cut), QStringLiteral("FileDescription"));
        EXPECT_TRUE(description.isEmpty() || description == u"游戏登陆器") << cut;
    }
    const struct {
        qsizetype at;
        quint32 value;
    } lies[] = {
        {0x3C, 0xFFFFFFF0},           // PE header far past the end
        {0x58 + 96 + 16, 0x7FFFFFFF}, // resource directory nowhere
        {0x400 + 0x4C, 0x7FFFFFFF},   // resource data longer than the file
        {0x400 + 20, 0x8FFFFFFF},     // subdirectory past the section
        {0x400 + 14, 0xFFFF},         // entry count past the section
    };
    for (const auto &lie : lies) {
        QByteArray image = good;
        // Each lie overwrites one 32-bit field of a fresh copy of the good image.
        put<quint32>(image, lie.at, lie.value);
        EXPECT_EQ(VersionStringFromImage(image, QStringLiteral("FileDescription")), QString()) << lie.at;
    }
    // An ELF magic followed by 0xFF bytes, with no PE structure at all.
    EXPECT_EQ(VersionStringFromImage(QByteArray("\x7F"
                                                "ELF\x02\x01",
                                                6)
                                         + QByteArray(100, '\xFF'),
                                     QStringLiteral("FileDescription")),
              QString());
}

#ifndef Q_OS_WIN
// Lies in the ELF headers of our own Linux binary.
TEST(VersionInfo, HeaderOffsetsThatOverflowGiveNothing)
{
    QFile file(QStringLiteral(ZELPACK_PATH));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray elf = file.readAll();
    // The unaltered binary must read before its damaged copies are tried.
    ASSERT_EQ(VersionStringFromImage(elf, QStringLiteral("FileDescription")),
              QStringLiteral("ZelLogin data file tool"));
    // ELF64 little-endian header fields: e_shoff at 0x28, e_shentsize at 0x3A, e_shstrndx at 0x3E.
    const quint64 shoff = qFromLittleEndian<quint64>(elf.data() + 0x28);
    const quint16 shentsize = qFromLittleEndian<quint16>(elf.data() + 0x3A);
    const quint16 shstrndx = qFromLittleEndian<quint16>(elf.data() + 0x3E);
    // File offset of the section header of the section-name string table; in an Elf64_Shdr,
    // sh_offset sits at +0x18 and sh_size at +0x20, the fields the last two lies overwrite.
    const qsizetype names = qsizetype(shoff + quint64(shstrndx) * shentsize);
    const struct {
        qsizetype at;
        quint64 value;
    } lies[] = {
        {0x28, 0x7FFFFFFFFFFFFFFF},         // section headers at the top of the signed range
        {0x28, 0xFFFFFFFFFFFFFFF0},         // ... and of the unsigned one
        {names + 0x18, 0x7FFFFFFFFFFFFFFF}, // section names far past the end
        {names + 0x20, 0xFFFFFFFFFFFFFFFF}, // a names table longer than anything
    };
    for (const auto &lie : lies) {
        QByteArray image = elf;
        // One 64-bit value per copy; added to offsets without a check, these values would
        // overflow.
        put<quint64>(image, lie.at, lie.value);
        EXPECT_EQ(VersionStringFromImage(image, QStringLiteral("FileDescription")), QString()) << lie.at;
    }
}
#endif

/*
 * Tests ReleaseEmbeddedFiles, which reads an embedded files section entry by entry and writes each
 * file below a game folder. The section helper lays out entries as the data file does, a header
 * followed by the stored bytes, optionally zlib-compressed; release wraps those bytes in a
 * buffer-backed EmbeddedFileReader. The tests check the replace rule, decompression, archive
 * unpacking, the $ folder mapping, refusal of paths that climb out of the game folder, and the
 * return value when the section is cut short.
 */
#include "update/EmbeddedRelease.h"
#include "core/Zlib.h"
#include "shell/EmbeddedFiles.h"
#include "update/UpdateTestFiles.h"

#include "support/QtPrinters.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zel;

namespace {

using update_test::filesBelow;
using update_test::fixture;
using update_test::names;
using update_test::read;
using update_test::write;

struct Entry {
    const char *path;
    const char *fileName;
    QByteArray data;
    bool zlib = false;
    bool replace = false;
    // A non-empty value is written as is, which lets a test store bytes that do not match the zlib
    // flag.
    QByteArray stored; // what the section holds instead of the data, when given
};

// An embedded files section as the data file lays it out: a header, then its data.
QByteArray section(const QList<Entry> &entries)
{
    QByteArray bytes;
    for (const Entry &e : entries) {
        EmbeddedFileHeader h;
        h.Path = QString::fromUtf8(e.path);
        h.FileName = QString::fromUtf8(e.fileName);
        h.ZLib = e.zlib;
        h.Replace = e.replace;
        // Chosen in order: the explicit stored bytes, then the compressed data when zlib is set,
        // then the raw data.
        const QByteArray stored = !e.stored.isEmpty() ? e.stored : e.zlib ? ZlibCompress(e.data) : e.data;
        // The header's Size is the stored length, not the uncompressed one.
        h.Size = quint32(stored.size());
        bytes += h.ToBytes() + stored;
    }
    return bytes;
}

bool release(const QByteArray &bytes, const QString &gameDir, const QString &resFolder)
{
    auto buffer = std::make_unique<QBuffer>();
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    // The reader spans the whole buffer, from offset 0 to its size.
    EmbeddedFileReader reader(std::move(buffer), 0, bytes.size());
    return ReleaseEmbeddedFiles<EmbeddedFileHeader>(reader, gameDir, resFolder);
}

} // namespace

TEST(EmbeddedRelease, ReplaceRulesZipsAndPlacesWithEveryEntryReadOnce)
{
    // The game folder is <outer>/x/game/, so the entry in "..\..\outside" would land in
    // <outer>/outside/evil.txt, a place of this test's own.
    QTemporaryDir outer;
    const QDir game(outer.filePath(QStringLiteral("x/game")));
    ASSERT_TRUE(QDir().mkpath(game.path()));
    write(game.filePath(QStringLiteral("ZelQarix/ini/keep.ini")), "player's own");
    write(game.filePath(QStringLiteral("ZelQarix/ini/swap.ini")), "old");
    // 16 bytes repeated 10000 times give 160000 bytes, several 32 KB blocks.
    const QByteArray big = QByteArray("0123456789abcdef").repeated(10000); // past one 32 KB block

    const QByteArray bytes = section({
        {"ZelQarix\\ini", "empty.ini", QByteArray()},
        {"ZelQarix\\ini", "keep.ini", "from the data file"},
        {"ZelQarix\\ini", "swap.ini", "new", false, true},
        {"ZelQarix\\ini", "big.bin", big, true},
        {"$ui", "skin\\ui.txt", "resource text"},
        {"pack", "pack.zip", fixture("pack.zip"), true},
        {"pack2", "patch.ZIP", fixture("pack.zip")},
        {"..\\..\\outside", "evil.txt", "escaped"},
        {"ok", "..", "climbing name"},
        {"broken", "bad.bin", "x", true, false, "not a zlib stream"},
        {"", "last.txt", "the last entry"},
    });
    // True although some entries are refused or broken: one bad entry does not stop the release,
    // as last.txt shows.
    EXPECT_TRUE(release(bytes, game.path() + u'/', QStringLiteral("ZelResource\\")));

    // empty.ini is not written and the broken entry leaves no file; the zlib-flagged pack.zip is
    // kept and its contents unpacked next to it, while pack2 holds only patch.ZIP.
    EXPECT_EQ(filesBelow(game.path()), (names({
                                           "ZelQarix/ini/big.bin",
                                           "ZelQarix/ini/keep.ini",
                                           "ZelQarix/ini/swap.ini",
                                           "ZelResource/ui/ui.txt",
                                           "last.txt",
                                           "pack/bin/run.sh",
                                           "pack/data/a.txt",
                                           "pack/pack.zip",
                                           "pack/readme.txt",
                                           "pack2/patch.ZIP",
                                       })));
    // keep.ini already existed and its entry has no replace flag, so the player's file stays.
    EXPECT_EQ(read(game.filePath(QStringLiteral("ZelQarix/ini/keep.ini"))), "player's own");
    EXPECT_EQ(read(game.filePath(QStringLiteral("ZelQarix/ini/swap.ini"))), "new");
    EXPECT_EQ(read(game.filePath(QStringLiteral("ZelQarix/ini/big.bin"))), big);
    EXPECT_EQ(read(game.filePath(QStringLiteral("ZelResource/ui/ui.txt"))), "resource text");
    EXPECT_EQ(read(game.filePath(QStringLiteral("pack/data/a.txt"))), "alpha\n");
    EXPECT_EQ(read(game.filePath(QStringLiteral("last.txt"))), "the last entry");
    // The ".." entries must not write anywhere, including the folder the climbing path would
    // reach.
    EXPECT_FALSE(QFileInfo::exists(outer.filePath(QStringLiteral("outside/evil.txt"))));
    for (const QString &file : filesBelow(outer.path()))
        EXPECT_TRUE(file.startsWith(QStringLiteral("x/game/")))
            << file.toStdString() << " is outside the game folder";

    // Without a resource folder "$ui" is the game folder's ui.
    QTemporaryDir plain;
    EXPECT_TRUE(release(section({{"$ui", "ui.txt", "x"}}), plain.path() + u'/', QString()));
    EXPECT_EQ(filesBelow(plain.path()), names({"ui/ui.txt"}));
}

TEST(EmbeddedRelease, AHeaderRunningPastTheSectionEndsTheRelease)
{
    QTemporaryDir game;
    QByteArray bytes = section({{"", "first.txt", "one"}, {"", "second.txt", "two"}});
    // Dropping the last byte leaves the final entry's declared size past the section's end.
    bytes.chop(1);
    // The release reports failure but keeps files already written, and no partial second.txt
    // appears.
    EXPECT_FALSE(release(bytes, game.path() + u'/', QString()));
    EXPECT_EQ(filesBelow(game.path()), names({"first.txt"}));
}

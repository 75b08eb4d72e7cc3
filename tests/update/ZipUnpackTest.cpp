/*
 * Covers CheckZipEntryName, which turns a raw entry name into a relative path with forward slashes
 * or refuses it, and UnpackZip, which writes an archive's entries below a destination folder.
 * Refused entries are reported in the result while the rest is written. Damaged archives, archives
 * with false sizes, missing archives and write errors throw ZelError and leave the destination as
 * it was. A commit callback sees each destination path with its already written temporary file,
 * and throwing from it leaves nothing behind.
 */
#include "update/UpdateTestFiles.h"
#include "update/ZipUnpack.h"
#include "core/ZelError.h"

#include "support/FileSizeLimit.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zel;

namespace {

using update_test::fixturePath;
using update_test::names;
using update_test::read;
using update_test::write;
using update_test::filesBelow;

} // namespace

TEST(ZipEntryName, KeepsWhatStaysInsideAndRefusesTheRest)
{
    // Each row holds the raw bytes as stored in the archive, the expected relative path, and
    // whether the name is a folder (a trailing slash). "a/../x" is refused even though it ends up
    // inside. Drive letters, colons, segments made only of dots and spaces, empty names and
    // embedded NUL bytes are refused as well.
    const struct {
        QByteArray raw;
        const char *relative; // nullptr: refused
        bool directory;
    } cases[] = {
        {"data/a.txt", "data/a.txt", false},
        {"data\\a.txt", "data/a.txt", false},
        {"./x//y.txt", "x/y.txt", false},
        {"dir/", "dir", true},
        {"\xe5\x9c\xb0\xe5\x9b\xbe/m.dat", "地图/m.dat", false},
        {"\xb5\xd8\xcd\xbc/m.dat", "地图/m.dat", false}, // the same name in code page 936
        {"../x", nullptr, false},
        {"a/../../x", nullptr, false},
        {"a/../x", nullptr, false},
        {"..\\x", nullptr, false},
        {"/etc/x", nullptr, false},
        {"\\x", nullptr, false},
        {"C:/x", nullptr, false},
        {"x:stream", nullptr, false},
        {"a/. ./x", nullptr, false},
        {"a/.../x", nullptr, false},
        {"./", nullptr, false},
        {"", nullptr, false},
        {QByteArray("a\0b", 3), nullptr, false},
    };
    for (const auto &c : cases) {
        // An empty optional means the name was refused.
        const std::optional<ZipEntryPath> path = CheckZipEntryName(c.raw);
        if (!c.relative) {
            EXPECT_FALSE(path) << c.raw.toStdString();
            continue;
        }
        // ASSERT rather than EXPECT, so that a refused name never reaches the dereferences below.
        ASSERT_TRUE(path) << c.raw.toStdString();
        EXPECT_EQ(path->relative, QString::fromUtf8(c.relative));
        EXPECT_EQ(path->directory, c.directory) << c.raw.toStdString();
    }
}

TEST(ZipUnpack, UnpacksEntriesWithTheirFoldersAndExecutableBit)
{
    QTemporaryDir dir;
    const QString dest = dir.filePath(QStringLiteral("game/sub"));
    // A file already at the destination shows that an entry of the same name replaces it. Writing
    // it also creates the nested destination folder.
    write(dest + QStringLiteral("/readme.txt"), "old text, replaced\n");
    const ZipUnpacked result = UnpackZip(fixturePath("pack.zip"), dest);
    EXPECT_TRUE(result.refused.isEmpty());
    // filesBelow lists only files. The archive's empty folder entry is therefore checked on its
    // own below.
    EXPECT_EQ(filesBelow(dest), (names({"bin/run.sh", "data/a.txt", "readme.txt"})));
    EXPECT_EQ(read(dest + QStringLiteral("/data/a.txt")), "alpha\n");
    EXPECT_EQ(read(dest + QStringLiteral("/readme.txt")), "top level\n");
    EXPECT_TRUE(QDir(dest + QStringLiteral("/empty")).exists());
#ifndef Q_OS_WIN
    // Windows files carry no execute permission: there a program is one by its name.
    EXPECT_TRUE(QFileInfo(dest + QStringLiteral("/bin/run.sh")).isExecutable());
    // The execute bit comes from each entry, so the plain text file must not receive it.
    EXPECT_FALSE(QFileInfo(dest + QStringLiteral("/readme.txt")).isExecutable());
#endif
}

TEST(ZipUnpack, EntriesThatClimbOutAreRefusedAndTheRestUnpacks)
{
    QTemporaryDir dir;
    // The destination lies three levels below the temporary folder. An entry that climbed one or
    // two levels would then still land inside that folder, where filesBelow(dir.path()) would show
    // it.
    const QString dest = dir.filePath(QStringLiteral("a/b/game"));
    const ZipUnpacked result = UnpackZip(fixturePath("climbing.zip"), dest);
    // The refused names are joined into the failure message, so a wrong count shows which entries
    // they were.
    EXPECT_EQ(result.refused.size(), 5) << result.refused.join(u' ').toStdString();
    EXPECT_EQ(filesBelow(dir.path()), names({"a/b/game/ok/inside.txt"}));
}

TEST(ZipUnpack, DamageAndLyingSizesFailWithoutTouchingTheDestination)
{
    // One archive is truncated and the other states sizes that do not match its data. Each runs in
    // its own temporary folder.
    for (const char *name : {"cut.zip", "bomb.zip"}) {
        QTemporaryDir dir;
        const QString dest = dir.filePath(QStringLiteral("game"));
        write(dest + QStringLiteral("/fine.txt"), "kept\n");
        EXPECT_THROW(UnpackZip(fixturePath(name), dest), ZelError) << name;
        // Listing the whole temporary folder, not only the destination, also catches leftover
        // temporary files written beside it.
        EXPECT_EQ(filesBelow(dir.path()), names({"game/fine.txt"})) << name;
        EXPECT_EQ(read(dest + QStringLiteral("/fine.txt")), "kept\n") << name;
    }
    QTemporaryDir dir;
    // A missing archive file throws as well. The destination here is the temporary folder itself.
    EXPECT_THROW(UnpackZip(dir.filePath(QStringLiteral("missing.zip")), dir.path()), ZelError);
}

#ifndef Q_OS_WIN
TEST(ZipUnpack, AWriteErrorLeavesNoPartOfTheArchive)
{
    QTemporaryDir dir;
    // A file size limit of 3 bytes makes every entry's write fail part-way, as a full disk would.
    const QString dest = dir.filePath(QStringLiteral("game"));
    write(dest + QStringLiteral("/readme.txt"), "old\n");
    {
        // The limit holds only inside this block, so the checks below can read files normally.
        const FileSizeLimit full(3);
        EXPECT_THROW(UnpackZip(fixturePath("pack.zip"), dest), ZelError);
    }
    // The destination keeps its old file with its old content, and no partly written entry or
    // temporary file is left anywhere.
    EXPECT_EQ(filesBelow(dir.path()), names({"game/readme.txt"}));
    EXPECT_EQ(read(dest + QStringLiteral("/readme.txt")), "old\n");
}
#endif

TEST(ZipUnpack, ACommitCheckThatRefusesLeavesEverythingAsItWas)
{
    QTemporaryDir dir;
    const QString dest = dir.filePath(QStringLiteral("game"));
    QStringList seen;
    // The last argument is the commit callback. It receives a hash from each absolute destination
    // path to the temporary file already written for it.
    EXPECT_THROW(UnpackZip(fixturePath("pack.zip"), dest, 2, nullptr,
                           [&](const QHash<QString, QString> &parts) {
                               for (auto it = parts.begin(); it != parts.end(); ++it) {
                                   // Keys are absolute paths. Making them relative to the
                                   // destination lets them be compared with names().
                                   seen.append(QDir(dest).relativeFilePath(it.key()));
                                   EXPECT_TRUE(QFileInfo::exists(it.value()));
                               }
                               throw ZelError(QStringLiteral("no"));
                           }),
                 ZelError);
    // QHash iteration order is unspecified, so the list is sorted before it is compared.
    seen.sort();
    EXPECT_EQ(seen, (names({"bin/run.sh", "data/a.txt", "readme.txt"})));
    // Nothing is left: the destination was never created, and the temporary files the callback saw
    // have been removed.
    EXPECT_TRUE(filesBelow(dir.path()).isEmpty());
}

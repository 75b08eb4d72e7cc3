/*
 * Writes one embedded file from the launcher data file to its place under the game folder.
 * ItemDestination gives the target. The bytes stream from the caller's reader into a ".zelpart"
 * file beside that target, passing through a zlib inflater when the entry is compressed, and the
 * finished file is renamed over the target. A written ".zip" is then unpacked into its own folder.
 */
#include "update/EmbeddedRelease.h"

#include "core/Log.h"
#include "core/ZelError.h"
#include "core/Zlib.h"
#include "update/ItemDestination.h"
#include "update/ZipUnpack.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <filesystem>

namespace zel {

namespace {

constexpr qsizetype kInflateInput = 32 * 1024;

void write(QFile &out, QByteArrayView bytes)
{
    // A short write throws, so a full disk ends the entry rather than leaving a truncated file to
    // be renamed into place.
    if (out.write(bytes.data(), bytes.size()) != bytes.size())
        throw ZelError(QStringLiteral("%1: %2").arg(out.fileName(), out.errorString()));
}

void writeEntry(const EmbeddedEntry &entry, const EntryReader &read, QFile &out)
{
    if (!entry.ZLib) {
        read([&](QByteArrayView bytes) { write(out, bytes); });
        return;
    }
    ZlibInflater inflater([&](QByteArrayView bytes) { write(out, bytes); });
    read([&](QByteArrayView stored) {
        // Stored bytes reach the inflater in slices of at most 32 KiB, so a 70 KiB block becomes
        // slices of 32, 32 and 6 KiB.
        for (qsizetype at = 0; at < stored.size(); at += kInflateInput)
            inflater.feed(stored.sliced(at, std::min(kInflateInput, stored.size() - at)));
    });
    // Stored data that ends before the zlib stream does throws, rather than leaving a silently
    // shortened file.
    if (!inflater.finished())
        throw ZelError(QStringLiteral("%1: the zlib stream is incomplete").arg(entry.FileName));
}

} // namespace

bool ReleaseEmbeddedEntry(const EmbeddedEntry &entry, const EntryReader &read, const QString &gameDir,
                          const QString &resFolder)
{
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    TUpdateItem place;
    place.Path = entry.Path;
    // Only the last component of FileName is kept, so "a\\b/c.txt" becomes "c.txt"; the folder
    // comes from Path alone.
    place.FileName = entry.FileName.split(separators).last();
    const std::optional<QString> target = ItemDestination(place, resFolder, gameDir);
    if (!target) {
        WriteLog(QStringLiteral("embedded file %1 in %2 refused: it leaves the game folder")
                     .arg(entry.FileName, entry.Path));
        return false;
    }
    const QFileInfo info(*target);
    // A directory at the target is never replaced, even when the entry says Replace.
    if (info.exists() && (!entry.Replace || info.isDir()))
        return false;
    const QString part = *target + QStringLiteral(".zelpart");
    try {
        if (!QDir().mkpath(info.absolutePath()))
            throw ZelError(QStringLiteral("%1: cannot create the folder").arg(info.absolutePath()));
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw ZelError(QStringLiteral("%1: %2").arg(part, out.errorString()));
        writeEntry(entry, read, out);
        if (!out.flush())
            throw ZelError(QStringLiteral("%1: %2").arg(part, out.errorString()));
        out.close();
        std::error_code error;
        // std::filesystem::rename replaces an existing target file, which is how Replace takes
        // effect.
        std::filesystem::rename(QFile::encodeName(part).toStdString(),
                                QFile::encodeName(*target).toStdString(), error);
        if (error)
            throw ZelError(
                QStringLiteral("%1: %2").arg(*target, QString::fromLocal8Bit(error.message().c_str())));
    } catch (const ZelError &e) {
        // Any failure from the folder creation onward removes the part file, so only a whole file
        // ever reaches the target name.
        QFile::remove(part);
        WriteLog(QStringLiteral("embedded file %1: %2").arg(entry.FileName, e.message()));
        return false;
    }
    if (info.fileName().endsWith(QStringLiteral(".zip"))) {
        try {
            UnpackZip(*target, info.absolutePath(), std::max(1, QThread::idealThreadCount()));
        } catch (const ZelError &e) {
            WriteLog(QStringLiteral("embedded file %1: %2").arg(entry.FileName, e.message()));
        }
    }
    return true;
}

} // namespace zel

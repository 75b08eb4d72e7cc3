/*
 * Provides the sequence shared by all update tools. CreateTool picks the subclass for the item's
 * kind. Download asks whether the item's file is out of date and refuses a destination outside the
 * game folder; otherwise it runs the subclass's Prepare and DoDownload, then Setup. openTempFile
 * and accept are helpers for the subclasses: the first makes a temporary file beside the
 * destination, and the second sets FFileISOk, which Setup and ExtractFiles require. Setup then
 * renames that file into place or unpacks it as an archive. The folders made for the temporary
 * file are remembered, so DeleteFile can remove the ones that stay empty.
 */
#include "update/TUpdateTool.h"

#include "core/Digest.h"
#include "core/Log.h"
#include "core/ZelError.h"
#include "platform/NativePath.h"
#include "update/HttpUpdateTools.h"
#include "update/ItemDestination.h"
#include "update/TAlbumUpdateTool.h"
#include "update/UpdateCatalogue.h"
#include "update/ZipUnpack.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <QUuid>

#include <filesystem>

namespace zel {

std::unique_ptr<TUpdateTool> TUpdateTool::CreateTool(TUpdateItem &item, const ToolServices &services)
{
    switch (item.DownKind) {
    case dkHttp:
        return std::make_unique<THttpUpdateTool>(item, services);
    case dkBAIDUNetDisk:
        return std::make_unique<TBAIDUStoreUpdateTool>(item, services);
    case dt360NetDisk:
        return std::make_unique<T360StoreUpdateTool>(item, services);
    case dkFtp:
        return std::make_unique<TFtpUpdateTool>(item, services);
    case dkAlbum:
        return std::make_unique<TAlbumUpdateTool>(item, services);
    }
    // A kind with no case here gives nullptr, which DownloadBy turns into a logged error.
    return nullptr;
}

TUpdateTool::TUpdateTool(TUpdateItem &item, const ToolServices &services)
    : FUpdateItem(item), m_services(services)
{}

TUpdateTool::~TUpdateTool()
{
    // A file that was installed is no longer at FTempFileName, so only an uninstalled download and
    // any still-empty folders go.
    if (DeleteTempFile)
        DeleteFile();
}

QString TUpdateTool::FullPath() const
{
    return UpdateDestinationFolder(FUpdateItem.Path, ResourcePath, HomePath);
}

QString TUpdateTool::FullName() const
{
    return FullPath() + FUpdateItem.FileName;
}

std::optional<QString> TUpdateTool::Destination() const
{
    return ItemDestination(FUpdateItem, ResourcePath, HomePath);
}

void TUpdateTool::print(const QString &text)
{
    if (OnPrint)
        OnPrint(FUpdateItem, text);
}

bool TUpdateTool::CheckNeedUpdate()
{
    // When a handler is set, it alone decides; need starts false, so a handler that leaves it
    // untouched means no update is needed.
    if (OnCheckNeedUpdateEvent) {
        bool need = false;
        OnCheckNeedUpdateEvent(FUpdateItem, need);
        return need;
    }
    print(QStringLiteral("正在检查：") + FUpdateItem.FileName);
    return IsOutOfDate(FUpdateItem, ResourcePath, HomePath);
}

bool TUpdateTool::Download()
{
    // Nothing to fetch counts as current, so the result is true.
    if (!CheckNeedUpdate())
        return true;
    print(QStringLiteral("正在更新：") + FUpdateItem.FileName);
    if (!Destination()) {
        WriteLog(QStringLiteral("update item %1 refused: its destination %2 leaves the game folder")
                     .arg(FUpdateItem.FileName, FullName()));
    } else {
        Prepare();
        // Setup runs only after DoDownload succeeds; a failure at either step falls through to the
        // failure message.
        if (DoDownload() && Setup()) {
            print(QStringLiteral("更新完成：") + FUpdateItem.FileName);
            return true;
        }
    }
    print(QStringLiteral("更新失败：") + FUpdateItem.FileName);
    return false;
}

std::optional<QString> TUpdateTool::prepareDestination()
{
    // Drops any earlier temporary file and its folders, and marks the download unverified until
    // accept says otherwise.
    DeleteFile();
    FFileISOk = false;
    const std::optional<QString> destination = Destination();
    if (!destination)
        return std::nullopt;
    const QString folder = QFileInfo(*destination).absolutePath();
    QStringList missing;
    // Walks up from the destination's folder to the first level that exists, collecting the
    // missing ones deepest first. For example, with a/b/c wanted and only a present, it collects
    // a/b/c and then a/b. It stops at the root, where path() returns the same string.
    for (QString level = folder; !QFileInfo::exists(level);) {
        missing.append(level);
        const QString up = QFileInfo(level).path();
        if (up == level)
            break;
        level = up;
    }
    if (!QDir().mkpath(folder)) {
        WriteLog(QStringLiteral("update item %1: cannot create %2").arg(FUpdateItem.FileName, folder));
        return std::nullopt;
    }
    // These levels are kept so removeCreatedFolders can take them back, deepest first, once they
    // are empty.
    m_createdFolders = missing;
    return destination;
}

std::unique_ptr<QFile> TUpdateTool::openTempFile()
{
    const std::optional<QString> destination = prepareDestination();
    if (!destination)
        return nullptr;
    // The XXXXXX part is replaced with a unique value, so attempts never clash. Auto-removal is
    // off because the file must outlive this object to be installed.
    auto file = std::make_unique<QTemporaryFile>(*destination + QStringLiteral(".zeldl-XXXXXX"));
    file->setAutoRemove(false);
    if (!file->open()) {
        WriteLog(QStringLiteral("update item %1: %2").arg(FUpdateItem.FileName, file->errorString()));
        // A failed open leaves behind none of the folders made only for it.
        removeCreatedFolders();
        return nullptr;
    }
    FTempFileName = file->fileName();
    return file;
}

bool TUpdateTool::accept(bool complete, qint64 size, const QString &md5, const QString &reason)
{
    FFileISOk = false;
    m_archiveMatchesCode = false;
    // An incomplete transfer is rejected and its reason logged; a complete but empty one is
    // rejected and logged as "empty".
    if (!complete || size == 0) {
        WriteLog(QStringLiteral("update item %1: download failed: %2")
                     .arg(FUpdateItem.FileName, complete ? QStringLiteral("empty") : reason));
        return false;
    }
    // Without a Code, any complete, non-empty download is accepted.
    if (!FUpdateItem.Code.isEmpty()) {
        // Compared ignoring case, so hex digits written in either case match.
        m_archiveMatchesCode = md5.compare(FUpdateItem.Code, Qt::CaseInsensitive) == 0;
        // An archive's Code may name the installed file instead; that is checked once unpacked.
        if (!FUpdateItem.Zip && !m_archiveMatchesCode) {
            WriteLog(QStringLiteral("update item %1: MD5 %2 of the download is not %3")
                         .arg(FUpdateItem.FileName, md5, FUpdateItem.Code));
            return false;
        }
    }
    FFileISOk = true;
    return true;
}

bool TUpdateTool::Setup()
{
    const std::optional<QString> destination = Destination();
    // Needs a verified download, an allowed destination and a temporary file that still exists. A
    // second Setup after the file has been moved therefore returns false.
    if (!FFileISOk || !destination || !QFileInfo::exists(FTempFileName))
        return false;
    // Only a ZelError from installing or unpacking is turned into false with a log line.
    try {
        return FUpdateItem.Zip ? installArchive(*destination) : install(*destination);
    } catch (const ZelError &e) {
        WriteLog(QStringLiteral("update item %1: %2").arg(FUpdateItem.FileName, e.message()));
        return false;
    }
}

bool TUpdateTool::install(const QString &destination)
{
    std::error_code error;
    // The temporary file lies in the destination's own folder, so it is moved rather than copied;
    // std::filesystem::rename replaces an existing file at the destination.
    std::filesystem::rename(QFile::encodeName(FTempFileName).toStdString(),
                            QFile::encodeName(destination).toStdString(), error);
    if (error)
        throw ZelError(QStringLiteral("cannot put %1 in place: %2")
                           .arg(destination, QString::fromLocal8Bit(error.message().c_str())));
    return true;
}

bool TUpdateTool::installArchive(const QString &destination)
{
    // Passed to UnpackZip to check the unpacked files; it is needed only when the Code did not
    // match the archive itself. It passes when some entry lands at the item's destination and that
    // file's MD5 equals the Code; otherwise it throws a ZelError.
    const auto check = [&](const QHash<QString, QString> &partOfTarget) {
        if (FUpdateItem.Code.isEmpty() || m_archiveMatchesCode)
            return;
        const QString wanted = QDir::cleanPath(destination);
        for (auto it = partOfTarget.begin(); it != partOfTarget.end(); ++it)
            if (QDir::cleanPath(it.key()) == wanted
                && MD5OfFile(it.value()).compare(FUpdateItem.Code, Qt::CaseInsensitive) == 0)
                return;
        throw ZelError(QStringLiteral("%1 matches neither the archive's MD5 nor that of %2")
                           .arg(FUpdateItem.Code, FUpdateItem.FileName));
    };
    // std::max keeps the thread count at least 1.
    const ZipUnpacked unpacked = UnpackZip(FTempFileName, ToNativePath(FullPath()),
                                           std::max(1, QThread::idealThreadCount()), nullptr, check);
    // Entries that the unpacker refused for leaving the folder are logged but do not fail the
    // install.
    for (const QString &name : unpacked.refused)
        WriteLog(QStringLiteral("update item %1: entry %2 refused, it leaves the destination folder")
                     .arg(FUpdateItem.FileName, name));
    // The archive is removed once unpacked, so a later DeleteFile finds no file.
    QFile::remove(FTempFileName);
    return true;
}

bool TUpdateTool::ExtractFiles(QStringList &list)
{
    if (!FFileISOk || !QFileInfo::exists(FTempFileName))
        return false;
    if (!FUpdateItem.Zip) {
        // A plain item is offered where it is: its temporary file, with ExtractPath set to that
        // file's folder.
        FExtractPath = QFileInfo(FTempFileName).absolutePath() + u'/';
        list.append(FTempFileName);
        return true;
    }
    // Each extraction gets a new folder under the system temp folder, named by an upper-case UUID,
    // so repeated extractions never mix.
    const QString folder =
        QDir(QDir::tempPath()).filePath(QUuid::createUuid().toString(QUuid::Id128).toUpper());
    try {
        const ZipUnpacked unpacked =
            UnpackZip(FTempFileName, folder, std::max(1, QThread::idealThreadCount()));
        FExtractPath = folder + u'/';
        list.append(unpacked.written);
        return true;
    } catch (const ZelError &e) {
        WriteLog(QStringLiteral("update item %1: %2").arg(FUpdateItem.FileName, e.message()));
        // On failure the partial folder is removed and ExtractPath keeps its earlier value.
        QDir(folder).removeRecursively();
        return false;
    }
}

void TUpdateTool::DeleteFile()
{
    if (!FTempFileName.isEmpty() && QFileInfo::exists(FTempFileName))
        QFile::remove(FTempFileName);
    removeCreatedFolders();
}

void TUpdateTool::removeCreatedFolders()
{
    // Only what stayed empty goes; an installed file keeps its folders.
    for (const QString &folder : std::as_const(m_createdFolders))
        QDir().rmdir(folder);
    m_createdFolders.clear();
}

} // namespace zel

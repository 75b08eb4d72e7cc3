#pragma once

#include "catalogue/TServerInfo.h"
#include "update/HttpTransfer.h"

#include <QNetworkAccessManager>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QFile;

namespace zel {

struct HttpTransfer;

// Service addresses and bounds the download tools use.
struct ToolServices {
    QString netDisk360Api; // answers "/share/downloadfile"
    QString albumService;  // answers "/picture/detail/<signature>"
    int stallMs = 30000;   // no progress for this long ends a transfer
    RetryPolicy retry;     // for downloads that failed transiently
    QStringList mirrors;   // bases of servers that hold the catalogue's plain http items too
    qint64 pictureLimit = 64 << 20;
};

// Fetches one update item and installs it into its destination folder. The download goes into a
// temporary file beside the destination and is hashed as it arrives; only a complete 2xx answer
// whose MD5 matches the item's Code (when it has one) is installed, and nothing is fetched for an
// item whose destination would leave the game folder.
class TUpdateTool {
public:
    using TUpdateEvent = std::function<void(const TUpdateItem &)>;
    using TPrintEvent = std::function<void(const TUpdateItem &, const QString &)>;
    using TProgressEvent = std::function<void(const TUpdateItem &, qint64 allSize, qint64 position)>;
    using TCheckNeedUpdateEvent = std::function<void(const TUpdateItem &, bool &need)>;

    // The tool for the item's DownKind, or nullptr for a kind without one.
    static std::unique_ptr<TUpdateTool> CreateTool(TUpdateItem &item, const ToolServices &services);
    TUpdateTool(TUpdateItem &item, const ToolServices &services);
    virtual ~TUpdateTool();
    TUpdateTool(const TUpdateTool &) = delete;
    TUpdateTool &operator=(const TUpdateTool &) = delete;

    // What progress consumers are told the whole is.
    virtual qint64 Size() const = 0;
    // Resolves the real address where the backend needs it.
    virtual void Prepare() {}
    // Fetches into the temporary file; true when it holds a verified download.
    virtual bool DoDownload() = 0;

    bool CheckNeedUpdate();
    // Installs the verified download: the file, or the archive's entries. False on failure, with
    // nothing of the item installed.
    bool Setup();
    // The whole sequence; true when the item's file is current at the end.
    bool Download();
    // For installation by script: unpacks an archive item into a fresh folder, or names the
    // temporary file of a plain item. False when there is no verified download to offer.
    bool ExtractFiles(QStringList &list);
    void DeleteFile();

    // The destination folder and file as Windows text, and the file as a native path (nullopt when
    // the item's Path or FileName would leave HomePath).
    QString FullPath() const;
    QString FullName() const;
    std::optional<QString> Destination() const;

    const TUpdateItem &item() const { return FUpdateItem; }
    QString ExtractPath() const { return FExtractPath; }
    QString TempFileName() const { return FTempFileName; }
    qint64 Postion() const { return FPostion; }

    QString HomePath;
    QString ResourcePath;
    QString RARDLLFile;
    bool DeleteTempFile = true;
    TUpdateEvent OnBegin;
    TUpdateEvent OnEnd;
    TPrintEvent OnPrint;
    TProgressEvent OnProgress;
    TCheckNeedUpdateEvent OnCheckNeedUpdateEvent;

protected:
    void print(const QString &text);
    // The destination, once its folder exists and no earlier download is held; nullopt (with a
    // log line) when the item may not or cannot be written there.
    std::optional<QString> prepareDestination();
    // A fresh empty temporary file beside the destination, or nullptr (with a log line).
    std::unique_ptr<QFile> openTempFile();
    // Takes a finished transfer into the temporary file: sets and returns FFileISOk.
    bool accept(bool complete, qint64 size, const QString &md5, const QString &reason);

    TUpdateItem &FUpdateItem;
    ToolServices m_services;
    QNetworkAccessManager m_network;
    QString FExtractPath;
    QString FTempFileName; // the verified download, or where it will be
    bool FFileISOk = false;
    qint64 FPostion = 0;

private:
    bool install(const QString &destination);
    bool installArchive(const QString &destination);
    void removeCreatedFolders();

    QStringList m_createdFolders; // made for the temporary file, deepest first
    bool m_archiveMatchesCode = false;
};

} // namespace zel

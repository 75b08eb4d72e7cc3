#pragma once

#include "catalogue/TServerInfo.h"

#include <QString>

#include <map>
#include <memory>

namespace zel {

enum TFileState : quint8 { ftNormal = 0, ftDowning = 1, ftDowned = 2 };

struct TFileItem {
    QString FileName; // upper-cased
    TFileState State = ftNormal;
    QString Url;
    QString Path;
    bool Zip = false;
    bool MiniServer = false;
    TupDownKind DownKind = dkHttp;
};

// The on-demand files: catalogue items fetched only when the game asks for them, by name.
class TFileDownManager {
public:
    // Enters the file unless one of the same name (letters a to z compared in any case) is there.
    void AddFile(const QString &fileName, const QString &url, TupDownKind downKind, bool zip, bool miniServer,
                 const QString &path);
    // The registered file of that name, or nullptr.
    const TFileItem *FindFile(const QString &fileName) const;
    qsizetype count() const { return qsizetype(FFiles.size()); }

    // Names only a to z are upper-cased, as the key of the registry.
    static QString Key(const QString &fileName);

private:
    std::map<QString, std::unique_ptr<TFileItem>> FFiles;
};

} // namespace zel

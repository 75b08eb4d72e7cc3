#pragma once

#include "update/TUpdateTool.h"

namespace zel {

// Plain HTTP: the item's Url (or, for a plain item, the same file on a mirror) into a partial
// file beside the destination that a later attempt continues, even after a killed launcher.
class THttpUpdateTool : public TUpdateTool {
public:
    // Where the download of the file at destination gathers.
    static QString PartialName(const QString &destination) { return destination + QStringLiteral(".zeldl"); }

    THttpUpdateTool(TUpdateItem &item, const ToolServices &services);
    qint64 Size() const override { return FAllSize; }
    bool DoDownload() override;

protected:
    QString m_address; // where the file is fetched from; the resolvers replace it
    qint64 FAllSize = 0;
    qint64 FPosition = 0;
};

// Baidu net-disk share page: the download link is read from the page first. Here and for the 360
// disk only an http or https link is followed; any other leaves the item unresolved.
class TBAIDUStoreUpdateTool : public THttpUpdateTool {
public:
    using THttpUpdateTool::THttpUpdateTool;
    void Prepare() override;
    bool DoDownload() override;

private:
    bool FURLChecked = false;
};

// 360 cloud-disk share page: its short address and node id are exchanged at the service's
// download endpoint for the file's address.
class T360StoreUpdateTool : public THttpUpdateTool {
public:
    using THttpUpdateTool::THttpUpdateTool;
    void Prepare() override;
    bool DoDownload() override;

private:
    bool FURLChecked = false;
};

// FTP: there is no transfer; every item fails.
class TFtpUpdateTool : public TUpdateTool {
public:
    using TUpdateTool::TUpdateTool;
    qint64 Size() const override { return 0; }
    bool DoDownload() override { return false; }
};

} // namespace zel

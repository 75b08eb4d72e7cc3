#pragma once

#include "catalogue/TServerInfo.h"
#include "core/MessageType.h"

#include <QString>

namespace zel {

// What the update passes need from the launcher's window: the status line and the two kinds of
// progress bar (the current file's, and the overall one counting finished items).
class UpdateHost {
public:
    virtual ~UpdateHost() = default;
    virtual void Print(TMessageType type, const QString &message) = 0;
    virtual void PrintEx(const TUpdateItem &item, const QString &message) = 0;
    // Every overall bar to 0..maximum, at 0.
    virtual void ResetAllProgress(qint64 maximum) = 0;
    virtual void OnFileBegin() = 0;
    virtual void OnProgress(qint64 total, qint64 position) = 0;
    virtual void OnFileEnd() = 0;
    virtual void OnBeginUpdateItem(qint64 total) = 0;
    virtual void OnEndUpdateItem() = 0;
};

} // namespace zel

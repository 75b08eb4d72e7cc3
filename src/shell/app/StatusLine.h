#pragma once

#include "core/MessageType.h"
#include "shell/app/SkinControls.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace zel {

class TuAllProgressBar;
class TuCurProgressBar;
class TuInfLable;

// The status line and the two progress bar classes of the skin: every TuInfLable shows the
// latest message in its type's colour, every TuCurProgressBar the current file, every
// TuAllProgressBar the finished items.
class StatusLine {
public:
    void setControls(const SkinControls &controls);

    void Print(TMessageType type, const QString &message);

    void OnFileBegin();
    void OnProgress(qint64 total, qint64 position);
    void OnFileEnd();
    void OnBeginUpdateItem(qint64 total);
    void OnEndUpdateItem();
    // The overall bars start again, counting to maximum.
    void ResetAllProgress(qint64 maximum);

    static QColor colourOf(TMessageType type);

private:
    template <typename T, typename F> static void each(const QList<QPointer<T>> &controls, F &&f);

    QList<QPointer<TuInfLable>> m_labels;
    QList<QPointer<TuCurProgressBar>> m_fileBars;
    QList<QPointer<TuAllProgressBar>> m_allBars;
};

} // namespace zel

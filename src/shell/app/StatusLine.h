#pragma once

#include "core/Countdown.h"
#include "core/MessageType.h"
#include "core/TransferRate.h"
#include "core/ui/ProgressBinder.h"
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
// TuAllProgressBar the finished items, each kind of bar through a progress binder. While a file
// is fetched, the message is followed by its speed and the time left, refreshed twice a second.
class StatusLine {
public:
    // Milliseconds on a steady clock, for the transfer's speed.
    void setClock(Countdown::Clock clock) { m_clock = std::move(clock); }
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
    void showLabels();
    // A file's figures end with it.
    void forgetRate();

    QList<QPointer<TuInfLable>> m_labels;
    QString m_message;
    QString m_rateText;
    TransferRate m_rate;
    Countdown::Clock m_clock = Countdown::steadyClock();
    ProgressBinder m_file;
    ProgressBinder m_items;
    qint64 m_itemsDone = 0;
    qint64 m_itemsTotal = 0;
};

} // namespace zel

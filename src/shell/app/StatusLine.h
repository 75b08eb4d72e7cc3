#pragma once

#include "core/MessageType.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace zel {

// The status line and the two progress bar classes of the skin: every TuInfLable shows the
// latest message in its type's colour, every TuCurProgressBar the current file, every
// TuAllProgressBar the finished items.
class StatusLine {
public:
    void setComponents(const QList<QWidget *> &components);

    void Print(TMessageType type, const QString &message);

    void OnFileBegin();
    void OnProgress(qint64 total, qint64 position);
    void OnFileEnd();
    void OnBeginUpdateItem(qint64 total);
    void OnEndUpdateItem();

    static QColor colourOf(TMessageType type);

private:
    template <typename T, typename F> void each(F &&f);

    QList<QPointer<QWidget>> m_components;
};

} // namespace zel

/*
 * Routes the launcher's messages and transfer progress to every matching skin control. Print
 * recolours and rewrites the info labels. The file and item callbacks drive two progress binders,
 * and a TransferRate fed by the injected clock adds speed text after the message. The item count
 * saturates at the total set by ResetAllProgress.
 */
#include "shell/app/StatusLine.h"

#include "core/Log.h"
#include "shell/ui/controls/TuLable.h"
#include "shell/ui/controls/TuProgressBar.h"

namespace zel {

void StatusLine::setControls(const SkinControls &controls)
{
    m_labels = Guarded(controls.all<TuInfLable>());
    for (TuCurProgressBar *bar : controls.all<TuCurProgressBar>())
        m_file.addBar(bar);
    for (TuAllProgressBar *bar : controls.all<TuAllProgressBar>())
        m_items.addBar(bar);
}

QColor StatusLine::colourOf(TMessageType type)
{
    // Errors show red and warnings yellow. mtNormal, and any value not listed here, falls through
    // to green.
    switch (type) {
    case mtError:
        return QColor(0xFF, 0x00, 0x00);
    case mtWaringin:
        return QColor(0xFF, 0xFF, 0x00);
    case mtNormal:
        break;
    }
    return QColor(0x00, 0xFF, 0x00);
}

void StatusLine::Print(TMessageType type, const QString &message)
{
    WriteLog(QStringLiteral("Print %1").arg(message));
    const QColor colour = colourOf(type);
    for (TuInfLable *label : std::as_const(m_labels)) {
        if (!label)
            continue;
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, colour);
        label->setPalette(palette);
    }
    m_message = message;
    // A new message stands alone until the transfer's next figures are due.
    m_rateText.clear();
    showLabels();
}

void StatusLine::showLabels()
{
    // The rate text follows the message after two spaces, for example "Fetching" and "2 MB/s" give
    // "Fetching  2 MB/s". With no rate text, the message shows alone.
    const QString text = m_rateText.isEmpty() ? m_message : m_message + QStringLiteral("  ") + m_rateText;
    for (TuInfLable *label : std::as_const(m_labels))
        if (label)
            label->setText(text);
}

void StatusLine::forgetRate()
{
    m_rate.reset();
    if (!m_rateText.isEmpty()) {
        m_rateText.clear();
        showLabels();
    }
}

void StatusLine::OnFileBegin()
{
    // A begun file starts its bar at 0 of 100 until OnProgress brings the real total.
    OnBeginUpdateItem(100);
}

void StatusLine::OnProgress(qint64 total, qint64 position)
{
    m_file.show(position, total);
    // refresh gives text only when new figures are due. The labels are rewritten only when that
    // text differs from what is shown.
    if (const std::optional<QString> text = m_rate.refresh(position, total, m_clock());
        text && *text != m_rateText) {
        m_rateText = *text;
        showLabels();
    }
}

void StatusLine::OnFileEnd()
{
    m_file.fill();
    OnEndUpdateItem();
}

void StatusLine::OnBeginUpdateItem(qint64 total)
{
    m_file.show(0, total);
    forgetRate();
}

void StatusLine::OnEndUpdateItem()
{
    forgetRate();
    // A full count stays full.
    m_itemsDone = std::min(m_itemsDone + 1, m_itemsTotal);
    m_items.show(m_itemsDone, m_itemsTotal);
}

void StatusLine::ResetAllProgress(qint64 maximum)
{
    m_itemsDone = 0;
    m_itemsTotal = maximum;
    m_items.show(0, maximum);
}

} // namespace zel

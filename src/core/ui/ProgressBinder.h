#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QProgressBar;

namespace zel {

// Shows the progress of a task on one or more bars. A bar counts in int, a file may well be
// larger: every bar gets the progress in thousandths of the total (the percentage a bar prints
// stays what it was). A total of 0 or less is unknown, and the bars show that they are busy.
// Bars that are destroyed drop out; the watched task is let go when it is destroyed.
class ProgressBinder : public QObject {
    Q_OBJECT
public:
    static constexpr int kRange = 1000;

    explicit ProgressBinder(QObject *parent = nullptr);

    void addBar(QProgressBar *bar);

    // Follows the task's progress(position, total) signal, across threads too, in place of the
    // task followed before.
    template <typename Task> void watch(const Task *task) { watch(task, &Task::progress); }
    template <typename Task> void watch(const Task *task, void (Task::*progress)(qint64, qint64))
    {
        disconnect(m_watched);
        m_watched = connect(task, progress, this, &ProgressBinder::show);
    }

    void show(qint64 position, qint64 total);
    // Every bar full, also one whose total was never known.
    void fill();

private:
    QList<QPointer<QProgressBar>> m_bars;
    QMetaObject::Connection m_watched;
};

} // namespace zel

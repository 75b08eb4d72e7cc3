#pragma once

// Records the lines handed to the log while it lives; the process's sink goes back to the
// default (discard) when it ends.

#include "core/Log.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <memory>
#include <utility>

class RecordingLog {
public:
    RecordingLog() { zel::SetLogSink(m_sink); }
    ~RecordingLog() { zel::SetLogSink(nullptr); }
    RecordingLog(const RecordingLog &) = delete;
    RecordingLog &operator=(const RecordingLog &) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&m_sink->mutex);
        return m_sink->lines;
    }

    // The lines since the last call.
    QStringList take()
    {
        QMutexLocker lock(&m_sink->mutex);
        return std::exchange(m_sink->lines, {});
    }

    // Stops recording before the end of the scope.
    void detach() { zel::SetLogSink(nullptr); }

private:
    struct Sink : zel::LogSink {
        void write(const QString &line) override
        {
            QMutexLocker lock(&mutex);
            lines << line;
        }
        QMutex mutex;
        QStringList lines;
    };
    std::shared_ptr<Sink> m_sink = std::make_shared<Sink>();
};

#pragma once

#include <QFile>
#include <QMutex>
#include <QString>
#include <memory>

namespace zel {

class LogSink {
public:
    virtual ~LogSink() = default;
    // Called from any thread.
    virtual void write(const QString &line) = 0;
};

// Hands one diagnostic line to the process's sink. Never fails; by default the line is
// discarded.
void WriteLog(const QString &line);

// Replaces the process's sink; nullptr restores the default that discards.
void SetLogSink(std::shared_ptr<LogSink> sink);

// Appends time-stamped lines (local time, UTF-8) to a file, one line per call.
class FileLogSink : public LogSink {
public:
    // Returns nullptr when the file cannot be opened for appending.
    static std::shared_ptr<FileLogSink> open(const QString &fileName);
    void write(const QString &line) override;

private:
    explicit FileLogSink(const QString &fileName);
    QMutex m_mutex;
    QFile m_file;
};

// Attaches a FileLogSink when the environment variable ZELLOGIN_LOG names a file.
// Returns whether a sink was attached.
bool AttachLogSinkFromEnvironment();

} // namespace zel

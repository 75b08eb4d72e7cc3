/*
 * Sends diagnostic lines to one process-wide sink, held in a shared pointer guarded by a mutex.
 * WriteLog copies that pointer under the lock and writes outside it, so a concurrent SetLogSink
 * cannot destroy a sink in the middle of a write. FileLogSink timestamps each line, flattens it to
 * one line, and serialises file access with its own mutex.
 */
#include "core/Log.h"

#include <QDateTime>

namespace zel {

namespace {

QMutex sinkMutex;
std::shared_ptr<LogSink> currentSink;

std::shared_ptr<LogSink> sink()
{
    QMutexLocker lock(&sinkMutex);
    return currentSink;
}

} // namespace

void WriteLog(const QString &line)
{
    // With no sink set, the copy is null and the line is dropped.
    if (const auto target = sink())
        target->write(line);
}

void SetLogSink(std::shared_ptr<LogSink> sink)
{
    QMutexLocker lock(&sinkMutex);
    currentSink = std::move(sink);
}

FileLogSink::FileLogSink(const QString &fileName) : m_file(fileName) {}

std::shared_ptr<FileLogSink> FileLogSink::open(const QString &fileName)
{
    // Built with plain new because the constructor is private and std::make_shared could not call
    // it.
    std::shared_ptr<FileLogSink> sink(new FileLogSink(fileName));
    if (!sink->m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        return nullptr;
    return sink;
}

void FileLogSink::write(const QString &line)
{
    QString text = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz "));
    // A line break inside the text would make one call look like two lines.
    for (QChar c : line)
        text.append(c == u'\r' || c == u'\n' ? QChar(u' ') : c);
    text.append(u'\n');
    // Encoding happens before the lock, so only the write and the flush are serialised. Flushing
    // every line keeps the file up to date if the process ends abruptly.
    const QByteArray bytes = text.toUtf8();
    QMutexLocker lock(&m_mutex);
    m_file.write(bytes);
    m_file.flush();
}

bool AttachLogSinkFromEnvironment()
{
    const QString fileName = qEnvironmentVariable("ZELLOGIN_LOG");
    if (fileName.isEmpty())
        return false;
    auto sink = FileLogSink::open(fileName);
    if (!sink)
        return false;
    SetLogSink(std::move(sink));
    return true;
}

} // namespace zel

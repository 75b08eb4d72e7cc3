/*
 * Collects program names from a proc-style folder. For each numeric entry it reads cmdline and
 * comm, and a shared set drops names already seen while keeping the order in which names first
 * appear.
 */
#include "platform/RunningPrograms.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace zel {

namespace {

QByteArray readSmall(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The first argument and the kernel's name fit well inside this.
    return file.read(4096);
}

QString lastPart(const QString &path)
{
    // Cuts after the later of the last slash and the last backslash; with neither, -1 + 1 keeps
    // the whole text, and "C:\Games\client.exe" gives "client.exe".
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

} // namespace

QStringList RunningProgramNames(const QString &procRoot)
{
    QStringList names;
    QSet<QString> seen;
    const auto add = [&](const QString &name) {
        if (!name.isEmpty() && !seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    };
    const QDir proc(procRoot);
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        entry.toUInt(&numeric);
        if (!numeric)
            continue;
        const QByteArray cmdline = readSmall(proc.filePath(entry + QStringLiteral("/cmdline")));
        // Takes only the first argument, up to its NUL, and takes a file without a NUL whole. An
        // empty cmdline, as kernel threads have, adds nothing.
        add(lastPart(QString::fromLocal8Bit(cmdline.left(cmdline.indexOf('\0')))).trimmed());
        // comm ends in a newline, which trimming removes.
        add(QString::fromLocal8Bit(readSmall(proc.filePath(entry + QStringLiteral("/comm")))).trimmed());
    }
    return names;
}

} // namespace zel

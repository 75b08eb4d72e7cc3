/*
 * Builds the script that swaps the launcher's files after the launcher has exited, as a batch file
 * and as a POSIX shell script from the same ReplacementScript. Both forms delete the running and
 * installed launcher (their data files in the data-file variant) and every target's destination.
 * They then move each source onto its target, remove the unpacking folder unless it is the
 * temporary folder, start the launcher again when asked and delete themselves. WriteAndStartScript
 * picks the platform form through PlatformScript, writes it under a fresh name and hands it to a
 * ScriptStarter.
 */
#include "update/ReplacementScript.h"

#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace zel {

namespace {

// The extension with its dot, as the batch world sees it: after the last dot that follows every
// folder or drive separator.
QString extensionOf(const QString &path)
{
    const qsizetype at = path.lastIndexOf(u'.');
    // Example: "C:\a.b\c" has its last dot before the last backslash and so no extension;
    // "x.tar.gz" gives ".gz".
    if (at < 0 || at < path.lastIndexOf(u'\\') || at < path.lastIndexOf(u'/') || at < path.lastIndexOf(u':'))
        return {};
    return path.mid(at);
}

QString folderOf(const QString &windowsPath)
{
    // With no backslash, lastIndexOf gives -1 and the result is empty.
    return windowsPath.left(windowsPath.lastIndexOf(u'\\') + 1);
}

QString withBackslash(const QString &path)
{
    return path.endsWith(u'\\') ? path : path + u'\\';
}

QString exeToDat(QString path)
{
    return path.replace(QStringLiteral("exe"), QStringLiteral("dat"));
}

QString shellQuote(QString text)
{
    // Each single quote becomes '\'' (close, escaped quote, reopen): it's becomes 'it'\''s'.
    text.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + text + u'\'';
}

} // namespace

QString BatchScriptText(const ReplacementScript &s, const QString &tempFolder)
{
    QStringList lines;
    // cmd.exe expands %NAME% in every line of a batch file; "%%" stands for one "%".
    const auto text = [](QString p) { return p.replace(u'%', QStringLiteral("%%")); };
    const auto path = [&](const QString &p) { return text(s.dataFile ? exeToDat(p) : p); };
    // Each del is retried until the file is gone, because the files stay in use until the launcher
    // exits; the batch form has no other wait.
    if (!s.running.isEmpty())
        lines << QStringLiteral(":DelMySelf") << QStringLiteral("del \"%1\"").arg(path(s.running))
              << QStringLiteral("if exist \"%1\" goto DelMySelf").arg(path(s.running));
    if (!s.oldExe.isEmpty())
        lines << QStringLiteral(":DelMyOldExe") << QStringLiteral("del \"%1\"").arg(path(s.oldExe))
              << QStringLiteral("if exist \"%1\" goto DelMyOldExe").arg(path(s.oldExe));
    const QString ownKind = s.dataFile ? QStringLiteral(".dat") : QStringLiteral(".exe");
    const QString restartName = s.restart.mid(s.restart.lastIndexOf(u'\\') + 1);
    for (qsizetype i = 0; i < s.targets.size(); ++i) {
        const QString &target = s.targets[i];
        const QString source = s.sources.value(i);
        // A source with the variant's own extension clears the restart name in its target folder,
        // so the file started at the end is the one moved there.
        const QString dest = path(extensionOf(source) == ownKind ? folderOf(target) + restartName : target);
        lines << QStringLiteral(":DeleteDest%1").arg(i) << QStringLiteral("del \"%1\"").arg(dest)
              << QStringLiteral("if exist \"%1\" goto DeleteDest%2").arg(dest, QString::number(i));
    }
    // Moves are retried the same way while the source still exists.
    for (qsizetype i = 0; i < s.sources.size(); ++i)
        lines
            << QStringLiteral(":moveFile%1").arg(i)
            << QStringLiteral("move \"%1\" \"%2\"").arg(text(s.sources[i]), text(s.targets.value(i)))
            << QStringLiteral("if exist \"%1\" goto moveFile%2").arg(text(s.sources[i]), QString::number(i));
    // Trailing backslashes are added on both sides, so "C:\Temp" and "C:\Temp\" count as the same
    // folder and the temporary folder itself is kept.
    if (!s.unpackFolder.isEmpty() && withBackslash(s.unpackFolder) != withBackslash(tempFolder))
        lines << QStringLiteral("rd/s/q \"%1\"").arg(text(s.unpackFolder));
    // A launcher script always restarts; a data-file script restarts only when restartFlag is set.
    if (!s.dataFile || s.restartFlag)
        lines << u'"' + text(s.restart) + u'"';
    // Deletes the batch file through its own invocation name as the last step.
    lines << QStringLiteral("del %0");
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString ShellScriptText(const ReplacementScript &s, const QString &tempFolder, qint64 pid,
                        const std::function<QString(const QString &)> &dataFileOf, int waitSeconds)
{
    // The shell form maps through dataFileOf, where the batch form replaces text.
    const auto own = [&](const QString &p) { return s.dataFile ? dataFileOf(p) : p; };
    const QString ownKind = s.dataFile ? QStringLiteral(".dat") : QStringLiteral(".exe");
    QStringList lines;
    lines << QStringLiteral("#!/bin/sh")
          << QStringLiteral("# Puts the launcher's update in place once the launcher has exited.");
    // kill -0 only tests whether the process exists; polling every 0.1 s bounds the wait at
    // waitSeconds * 10 checks (600 for the default 60).
    if (pid > 0)
        lines << QStringLiteral("n=0")
              << QStringLiteral("while kill -0 %1 2>/dev/null; do").arg(pid)
              // A launcher that never exits keeps its files; the script gives up instead of looping.
              << QStringLiteral("  n=$((n + 1)); [ $n -gt %1 ] && { rm -f \"$0\"; exit 1; }")
                     .arg(waitSeconds * 10)
              << QStringLiteral("  sleep 0.1") << QStringLiteral("done");
    if (!s.running.isEmpty())
        lines << QStringLiteral("rm -f %1").arg(shellQuote(own(s.running)));
    if (!s.oldExe.isEmpty())
        lines << QStringLiteral("rm -f %1").arg(shellQuote(own(s.oldExe)));
    for (qsizetype i = 0; i < s.targets.size(); ++i) {
        const QFileInfo target(s.targets[i]);
        const QString dest = extensionOf(s.sources.value(i)) == ownKind
                                 ? own(target.dir().filePath(QFileInfo(s.restart).fileName()))
                                 : s.targets[i];
        lines << QStringLiteral("rm -f %1").arg(shellQuote(dest));
    }
    for (qsizetype i = 0; i < s.sources.size(); ++i) {
        const QString target = s.targets.value(i);
        // mkdir -p creates folders an archive brings, and mv runs only when that succeeds.
        lines << QStringLiteral("mkdir -p %1 && mv -f %2 %3")
                     .arg(shellQuote(QFileInfo(target).path()), shellQuote(s.sources[i]), shellQuote(target));
    }
    const auto slash = [](const QString &p) { return p.endsWith(u'/') ? p : p + u'/'; };
    if (!s.unpackFolder.isEmpty() && slash(s.unpackFolder) != slash(tempFolder))
        lines << QStringLiteral("rm -rf %1").arg(shellQuote(s.unpackFolder));
    if (!s.dataFile || s.restartFlag)
        lines << QStringLiteral("(cd %1 && exec %2) </dev/null >/dev/null 2>&1 &")
                     .arg(shellQuote(QFileInfo(s.restart).path()), shellQuote(s.restart));
    lines << QStringLiteral("rm -f \"$0\"");
    return lines.join(u'\n') + u'\n';
}

bool WriteAndStartScript(const ReplacementScript &script, const QString &tempFolder, qint64 pid,
                         const std::function<QString(const QString &)> &dataFileOf, ScriptStarter &starter)
{
    const PlatformScriptFile platformScript = PlatformScript(script, tempFolder, pid, dataFileOf);
    const QString path =
        QDir(tempFolder)
            .filePath(QUuid::createUuid().toString(QUuid::Id128).toUpper() + platformScript.extension);
    QFile file(path);
    // NewOnly fails instead of overwriting an existing file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        WriteLog(QStringLiteral("replacement script %1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray &text = platformScript.bytes;
    // A short write or a failed flush counts as a failure; error() is read again after close,
    // which can flush once more.
    const bool written = file.write(text) == text.size() && file.flush();
    file.close();
    // The starter runs only when the file is completely written; otherwise the partial script is
    // removed.
    if (!written || file.error() != QFileDevice::NoError || !starter.start(path)) {
        WriteLog(QStringLiteral("replacement script %1 could not be written or started").arg(path));
        QFile::remove(path);
        return false;
    }
    return true;
}

} // namespace zel

// The stand-in game client: reads what a launcher hands over (command line, working directory,
// ini\launcher.ini, env.json) and prints it as a JSON report; with a display it also shows the
// report in a small window. A launcher starts its game detached, so whoever watches it may name a
// file in ZEL_STANDIN_REPORT: the report lands there as well, whole or not at all.

#include "core/ProfileFile.h"
#include "core/ZelError.h"
#include "launch/GameEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>

#include <nlohmann/json.hpp>

#include <cstdio>

using json = nlohmann::ordered_json;

namespace {

// Keeps every argument in order and flags "-loader" wherever it appears. res_task is the integer
// after the first "-res_task", or null. For example, "-res_task 7" gives 7, while a trailing
// "-res_task" gives null, because args.value past the end returns an empty string and toInt fails
// on it.
json commandLine(const QStringList &args)
{
    json out;
    out["arguments"] = json::array();
    for (const QString &a : args)
        out["arguments"].push_back(a.toStdString());
    out["loader"] = args.contains(QStringLiteral("-loader"));
    const qsizetype task = args.indexOf(QStringLiteral("-res_task"));
    bool ok = false;
    const int value = task >= 0 ? args.value(task + 1).toInt(&ok) : 0;
    out["res_task"] = ok ? json(value) : json(nullptr);
    return out;
}

// A missing ini yields only its path and "exists": false. Otherwise the report carries the four
// fixed keys from their sections, with empty strings for any that are absent.
json launcherIni(const QString &path)
{
    json out;
    out["path"] = path.toStdString();
    const zel::ProfileFile ini(path);
    out["exists"] = ini.existed();
    if (!ini.existed())
        return out;
    out["FullScreen"] = ini.readString(QStringLiteral("Config"), QStringLiteral("FullScreen")).toStdString();
    for (const char *key : {"Resolution", "gSrvid", "SelectComIfo"})
        out[key] = ini.readString(QStringLiteral("playerRecord"), QString::fromLatin1(key)).toStdString();
    out["pams"] = ini.readString(QStringLiteral("UerID"), QStringLiteral("pams")).toStdString();
    return out;
}

// env.json is decrypted with ReadEncryptedFile before being parsed. The "error" member holds
// "missing" when the file does not open, the ZelError message when decryption fails, or "not JSON:
// " followed by the parser's message.
json environment(const QString &path)
{
    json out;
    out["path"] = path.toStdString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out["error"] = "missing";
        return out;
    }
    try {
        const QString text = zel::ReadEncryptedFile(file.readAll());
        out["content"] = json::parse(text.toStdString());
    } catch (const zel::ZelError &e) {
        out["error"] = e.message().toStdString();
    } catch (const json::exception &e) {
        out["error"] = std::string("not JSON: ") + e.what();
    }
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    // A widget application is created only when an X11 or Wayland display is named, so the program
    // also runs without one.
    const bool display =
        !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    std::unique_ptr<QCoreApplication> app =
        display ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    const QDir work = QDir::current();
    json report;
    report["program"] = QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString();
    report["commandLine"] = commandLine(app->arguments().mid(1));
    report["workingDirectory"] = work.absolutePath().toStdString();
    report["launcherIni"] = launcherIni(work.filePath(QStringLiteral("ini/launcher.ini")));
    report["env"] = environment(work.filePath(QStringLiteral("env.json")));
    // error_handler_t::replace substitutes invalid UTF-8 from arguments or files instead of
    // throwing during dump.
    const std::string text = report.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    const QString reportPath = qEnvironmentVariable("ZEL_STANDIN_REPORT");
    if (!reportPath.isEmpty()) {
        // QSaveFile writes to a temporary file and renames it on commit, so a reader sees either
        // the whole report or no file. A failure is only reported on stderr and does not change
        // the exit code.
        QSaveFile out(reportPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
            !out.commit())
            std::fprintf(stderr, "cannot write the report to %s\n", qPrintable(reportPath));
    }
    // The exit code is 0 only when env.json was read without error and "-loader" was passed. With
    // a display, it is returned after the window has been closed.
    const bool healthy = !report["env"].contains("error") && report["commandLine"]["loader"].get<bool>();
    if (!display)
        return healthy ? 0 : 1;
    QPlainTextEdit view(QString::fromStdString(text));
    view.setWindowTitle(QStringLiteral("Zel Qarix (stand-in client)"));
    view.setReadOnly(true);
    view.resize(640, 480);
    view.show();
    app->exec();
    return healthy ? 0 : 1;
}

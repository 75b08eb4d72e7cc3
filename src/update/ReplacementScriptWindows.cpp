#include "update/ReplacementScript.h"

#include "platform/AnsiCodec.h"

#include <QDir>

#include <windows.h>

namespace zel {

PlatformScriptFile PlatformScript(const ReplacementScript &script, const QString &tempFolder, qint64,
                                  const std::function<QString(const QString &)> &)
{
    // The batch script waits by its own delete loops (a running program's file cannot be deleted)
    // and finds the data files by its own rule, so the process id and the data-file rule are not
    // needed here.
    ReplacementScript windows = script;
    for (QString *path : {&windows.running, &windows.oldExe, &windows.restart, &windows.unpackFolder})
        *path = QDir::toNativeSeparators(*path);
    for (QStringList *paths : {&windows.targets, &windows.sources})
        for (QString &path : *paths)
            path = QDir::toNativeSeparators(path);
    return {AnsiCodec::fromUnicode(BatchScriptText(windows, QDir::toNativeSeparators(tempFolder))),
            QStringLiteral(".bat")};
}

bool ShellScriptStarter::start(const QString &scriptPath)
{
    wchar_t system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const std::wstring shell = std::wstring(system, length) + L"\\cmd.exe";
    // /d: no AutoRun commands. /s /c: cmd.exe takes off the outer pair of quotes only, so the
    // quoted path stays one word whatever blanks or ampersands it holds.
    std::wstring command =
        L"cmd.exe /d /s /c \"\"" + QDir::toNativeSeparators(scriptPath).toStdWString() + L"\"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(shell.c_str(), command.data(), nullptr, nullptr, FALSE,
                        CREATE_NO_WINDOW | IDLE_PRIORITY_CLASS, nullptr, nullptr, &startup, &info))
        return false;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

} // namespace zel

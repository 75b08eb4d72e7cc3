#include "platform/Process.h"

#include <cstdio>

#include <windows.h>

namespace zel {

namespace {

// One argument as the C runtime splits a command line: quoted when it holds a blank or a quote,
// with the backslashes before a quote doubled.
QString quoted(const QString &argument)
{
    if (!argument.isEmpty() && !argument.contains(u' ') && !argument.contains(u'\t')
        && !argument.contains(u'"'))
        return argument;
    QString text = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
        } else {
            if (c == u'"')
                text += QString(backslashes + 1, u'\\');
            backslashes = 0;
        }
        text += c;
    }
    return text + QString(backslashes, u'\\') + u'"';
}

} // namespace

bool ProcessStillActive(qint64 handle)
{
    const HANDLE process = reinterpret_cast<HANDLE>(quintptr(handle));
    DWORD exitCode = 0;
    if (handle != 0 && GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE)
        return true;
    // An ended process's handle is of no further use.
    if (handle != 0)
        CloseHandle(process);
    return false;
}

ProcessStart StartDetachedProcess(const QString &program, const QStringList &arguments,
                                  const QString &workingDirectory)
{
    // The program path is always quoted: a folder with blanks must not split it.
    QString commandLine = u'"' + program + u'"';
    for (const QString &argument : arguments)
        commandLine += u' ' + quoted(argument);
    std::wstring command = commandLine.toStdWString();
    const std::wstring directory = workingDirectory.toStdWString();

    STARTUPINFOW startup;
    GetStartupInfoW(&startup);
    startup.wShowWindow = SW_SHOW;
    startup.dwFlags = STARTF_USEFILLATTRIBUTE;
    startup.dwFillAttribute = 24;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &info))
        return {false, int(GetLastError())};
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return {true, 0};
}

int FinishProcess(int exitCode)
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr) {
        std::fflush(nullptr);
        TerminateProcess(GetCurrentProcess(), UINT(exitCode));
    }
    return exitCode;
}

} // namespace zel

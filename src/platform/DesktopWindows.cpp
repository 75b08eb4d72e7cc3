/*
 * Implements the Windows side of the desktop helpers. Shell folders come from the user's Explorer
 * registry key, desktop links are saved through the shell's COM link object, and the temporary
 * folder and the launcher's shipped runtime files are read from the system and the launcher's
 * folder. CreateDesktopShortcut finds the desktop, builds a file name from the title and returns
 * early when a file of that name is already there. Only after that does it initialize COM for
 * saveShellLink, whose COM calls must run between CoInitialize and CoUninitialize.
 */
#include "platform/Desktop.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <shlobj.h>
#include <shobjidl.h>

namespace zel {

QString GetShellFolder(const QString &name)
{
    wchar_t path[MAX_PATH + 1] = {};
    // The size is in bytes and keeps the buffer's last character for the terminator; RRF_RT_REG_SZ
    // makes the call fail for a value of any other type.
    DWORD size = sizeof path - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER,
                     L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                     name.toStdWString().c_str(), RRF_RT_REG_SZ, nullptr, path, &size)
        != ERROR_SUCCESS)
        return {};
    return QString::fromWCharArray(path);
}

namespace {

QString desktopDirectory()
{
    wchar_t path[MAX_PATH] = {};
    // SHGetFolderPathW wants a buffer of MAX_PATH characters; a failure gives an empty text, on
    // which CreateDesktopShortcut gives up.
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return QString::fromWCharArray(path);
}

bool saveShellLink(const QString &target, const QString &title, const QString &link)
{
    IShellLinkW *shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void **>(&shellLink))))
        return false;
    const std::wstring program = QDir::toNativeSeparators(target).toStdWString();
    const std::wstring folder = QDir::toNativeSeparators(QFileInfo(target).absolutePath()).toStdWString();
    // The link starts the program from its own folder and shows the program's first icon; only the
    // result of the save below decides what is returned.
    shellLink->SetPath(program.c_str());
    shellLink->SetWorkingDirectory(folder.c_str());
    shellLink->SetDescription(title.toStdWString().c_str());
    shellLink->SetIconLocation(program.c_str(), 0);
    IPersistFile *file = nullptr;
    bool saved = false;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void **>(&file)))) {
        saved = SUCCEEDED(file->Save(link.toStdWString().c_str(), FALSE));
        file->Release();
    }
    shellLink->Release();
    return saved;
}

} // namespace

bool CreateDesktopShortcut(const QString &target, const QString &title)
{
    const QString desktop = desktopDirectory();
    if (desktop.isEmpty())
        return false;
    // A title is one file name on the desktop, never a path.
    QString fileName = title + QStringLiteral(".lnk");
    // Example: the title "A/B\C" gives the file name "A_B_C.lnk".
    fileName.replace(u'\\', u'_').replace(u'/', u'_');
    const QString link = desktop + u'\\' + fileName;
    // The file itself: Qt would follow a shell link to its target.
    if (GetFileAttributesW(link.toStdWString().c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    // CoUninitialize is paired only with a successful CoInitialize (S_OK or S_FALSE); when
    // initialization fails, for instance on a thread already in another apartment model, the link
    // is still attempted and nothing is undone.
    const HRESULT com = CoInitialize(nullptr);
    const bool saved = saveShellLink(target, title, link);
    if (SUCCEEDED(com))
        CoUninitialize();
    return saved;
}

QString TempDirectory()
{
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, path);
    // GetTempPathW returns the length without the terminator, or the size it would need when the
    // buffer is too small, so both 0 and anything above MAX_PATH give an empty text.
    return length == 0 || length > MAX_PATH ? QString() : QString::fromWCharArray(path, int(length));
}

QStringList LauncherRuntimeFiles(const QString &folder)
{
    const QDir dir(folder);
    const QStringList libraries{QStringLiteral("*.dll")};
    // Names come in name order; the plugin entries below keep a forward slash before the file
    // name, as in "platforms/<name>.dll".
    QStringList files = dir.entryList(libraries, QDir::Files, QDir::Name);
    if (dir.exists(QStringLiteral("qt.conf")))
        files.append(QStringLiteral("qt.conf"));
    // The plugin folders Qt looks in beside the program, as the publisher's folder is laid out.
    for (const QString &plugins : {QStringLiteral("platforms"), QStringLiteral("styles"),
                                   QStringLiteral("imageformats"), QStringLiteral("tls")}) {
        for (const QString &name : QDir(dir.filePath(plugins)).entryList(libraries, QDir::Files, QDir::Name))
            files.append(plugins + u'/' + name);
    }
    return files;
}

} // namespace zel

// A program for the process-start test: writes the command line it was given and the folder it
// runs in to "started.txt" in that folder, as UTF-16 text, one per line.
#include <windows.h>

#include <cstdio>
#include <string>

int main()
{
    wchar_t folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    const std::wstring text = std::wstring(GetCommandLineW()) + L"\n" + folder + L"\n";
    FILE *file = _wfopen(L"started.txt", L"wb");
    if (file == nullptr)
        return 1;
    const bool written = std::fwrite(text.data(), sizeof(wchar_t), text.size(), file) == text.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}

// window-styles TITLE: for every top-level window whose title is TITLE, one line with its handle,
// its owner's handle and its extended style in hex, as the system keeps them. The launcher's
// windows are read from outside with it.

#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

BOOL CALLBACK list(HWND window, LPARAM context)
{
    const auto *title = reinterpret_cast<const wchar_t *>(context);
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    if (std::wcscmp(title, text) == 0)
        std::printf("%p %p %08lx\n", static_cast<void *>(window),
                    static_cast<void *>(GetWindow(window, GW_OWNER)),
                    static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)));
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: window-styles TITLE\n");
        return 2;
    }
    EnumWindows(list, reinterpret_cast<LPARAM>(argv[1]));
    return 0;
}

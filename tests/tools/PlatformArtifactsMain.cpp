// Leaves what the Windows platform layer writes, for readers outside this code base to check: a
// desktop shortcut and values under HKEY_LOCAL_MACHINE. The texts come percent-encoded (UTF-8),
// so that they pass any command line unchanged.
//
//     platform_artifacts TARGET TITLE KEY NAME VALUE [NAME VALUE ...]

#include "platform/Desktop.h"
#include "platform/Registry.h"

#include <QByteArray>

#include <cstdio>

using namespace zel;

int main(int argc, char **argv)
{
    if (argc < 6 || argc % 2 != 0) {
        std::fputs(
            "usage: platform_artifacts TARGET TITLE KEY NAME VALUE [NAME VALUE ...] (percent-encoded)\n",
            stderr);
        return 2;
    }
    const auto text = [&](int i) { return QString::fromUtf8(QByteArray::fromPercentEncoding(argv[i])); };
    if (!CreateDesktopShortcut(text(1), text(2))) {
        std::fputs("the desktop shortcut was not written\n", stderr);
        return 1;
    }
    for (int i = 4; i + 1 < argc; i += 2) {
        if (!Registry::write(text(3), text(i), text(i + 1))) {
            std::fputs("a registry value was not written\n", stderr);
            return 1;
        }
    }
    return 0;
}

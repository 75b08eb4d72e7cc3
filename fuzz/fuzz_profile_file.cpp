// Arbitrary bytes as an INI file: reading never fails, an untouched profile writes back the same
// bytes, and a written value reads back.
#include "core/ProfileFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(data), qsizetype(size));
    zel::ProfileFile profile = zel::ProfileFile::FromBytes(QStringLiteral("fuzz.ini"), content);
    if (profile.bytes() != content)
        std::abort();
    (void)profile.readInteger(QStringLiteral("客户端"), QStringLiteral("分辨率"), 8);
    (void)profile.readBool(QStringLiteral("Config"), QStringLiteral("FullScreen"), true);
    profile.writeString(QStringLiteral("客户端"), QStringLiteral("默认账号"), QStringLiteral("玩家 one"));
    profile.writeInteger(QStringLiteral("Fuzz"), QStringLiteral("Key"), 42);
    if (profile.readString(QStringLiteral("客户端"), QStringLiteral("默认账号")) != QStringLiteral("玩家 one")
        || profile.readInteger(QStringLiteral("fuzz"), QStringLiteral("key"), 0) != 42)
        std::abort();
    return 0;
}

#include "platform/AnsiCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace zel {

namespace {
// ICU's table for this name is Windows' own (0x80 is the euro sign, 0xFF maps to U+F8F5).
constexpr const char *kCodePage936 = "windows-936";

void requireCodePage()
{
    static const bool available = QStringEncoder(kCodePage936).isValid();
    if (!available)
        qFatal("Qt was built without ICU: code page 936 is not available");
}
} // namespace

QByteArray AnsiCodec::fromUnicode(QStringView text)
{
    requireCodePage();
    QStringEncoder encoder(kCodePage936);
    return encoder.encode(text);
}

QString AnsiCodec::toUnicode(QByteArrayView bytes)
{
    requireCodePage();
    QStringDecoder decoder(kCodePage936);
    return decoder.decode(bytes);
}

} // namespace zel

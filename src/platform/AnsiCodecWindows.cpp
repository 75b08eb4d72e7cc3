#include "platform/AnsiCodec.h"

#include <windows.h>

namespace zel {

namespace {
constexpr UINT kCodePage936 = 936;
} // namespace

QByteArray AnsiCodec::fromUnicode(QStringView text)
{
    if (text.isEmpty())
        return {};
    const auto *wide = reinterpret_cast<const wchar_t *>(text.utf16());
    const int length =
        WideCharToMultiByte(kCodePage936, 0, wide, int(text.size()), nullptr, 0, nullptr, nullptr);
    QByteArray bytes(length, Qt::Uninitialized);
    WideCharToMultiByte(kCodePage936, 0, wide, int(text.size()), bytes.data(), length, nullptr, nullptr);
    return bytes;
}

QString AnsiCodec::toUnicode(QByteArrayView bytes)
{
    // A lead byte at the very end has lost its partner: it comes out as a replacement character.
    qsizetype whole = 0;
    while (whole < bytes.size()) {
        const qsizetype width = IsDBCSLeadByteEx(kCodePage936, BYTE(bytes[whole])) ? 2 : 1;
        if (whole + width > bytes.size())
            break;
        whole += width;
    }
    QString text;
    if (whole > 0) {
        const int length = MultiByteToWideChar(kCodePage936, 0, bytes.data(), int(whole), nullptr, 0);
        text.resize(length);
        MultiByteToWideChar(kCodePage936, 0, bytes.data(), int(whole),
                            reinterpret_cast<wchar_t *>(text.data()), length);
    }
    if (whole < bytes.size())
        text += QChar::ReplacementCharacter;
    return text;
}

} // namespace zel

#include "platform/AnsiCodec.h"

#include <windows.h>

namespace zel {

namespace {

constexpr UINT kCodePage936 = 936;

// The second byte of a two-byte character of the page.
bool isTrailByte(BYTE b)
{
    return (b >= 0x40 && b <= 0x7e) || (b >= 0x80 && b <= 0xfe);
}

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
    // The system converter is handed only whole characters: a lead byte without a partner that
    // can follow it (at the end, or before a byte below 0x40, 0x7f or 0xff) becomes a replacement
    // character of its own and the byte after it keeps its meaning. Left to the converter, such
    // a pair can swallow that byte, a closing quote of UTF-8 text read in this page among them.
    QString text;
    const auto convert = [&](qsizetype from, qsizetype to) {
        if (to <= from)
            return;
        const int length =
            MultiByteToWideChar(kCodePage936, 0, bytes.data() + from, int(to - from), nullptr, 0);
        const qsizetype at = text.size();
        text.resize(at + length);
        MultiByteToWideChar(kCodePage936, 0, bytes.data() + from, int(to - from),
                            reinterpret_cast<wchar_t *>(text.data() + at), length);
    };
    qsizetype run = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (!IsDBCSLeadByteEx(kCodePage936, BYTE(bytes[i]))) {
            ++i;
            continue;
        }
        if (i + 1 < bytes.size() && isTrailByte(BYTE(bytes[i + 1]))) {
            i += 2;
            continue;
        }
        convert(run, i);
        text += QChar::ReplacementCharacter;
        run = ++i;
    }
    convert(run, bytes.size());
    return text;
}

} // namespace zel

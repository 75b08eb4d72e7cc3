#include "platform/AnsiCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>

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
    // The page keeps ASCII as it is, and most texts are nothing else.
    if (!text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toLatin1();
    requireCodePage();
    thread_local QStringEncoder encoder(kCodePage936, QStringEncoder::Flag::Stateless);
    return encoder.encode(text);
}

QString AnsiCodec::toUnicode(QByteArrayView bytes)
{
    if (!bytes.isEmpty() && std::all_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) < 0x80; }))
        return QString::fromLatin1(bytes);
    requireCodePage();
    // A stateless decoder carries nothing between calls, so each thread keeps one: opening the
    // converter costs more than decoding a short text.
    thread_local QStringDecoder decoder(kCodePage936, QStringDecoder::Flag::Stateless);
    if (!bytes.isEmpty() && (quint8(bytes.back()) < 0x81 || quint8(bytes.back()) == 0xFF))
        return decoder.decode(bytes);
    // The converter keeps a lead byte at the very end waiting for its partner and drops it; a
    // sentinel byte makes it come out as a replacement character instead.
    QByteArray terminated(bytes.size() + 1, Qt::Uninitialized);
    std::copy(bytes.begin(), bytes.end(), terminated.begin());
    terminated.back() = '\x01';
    QString text = decoder.decode(terminated);
    if (text.endsWith(QChar(1)))
        text.chop(1);
    return text;
}

} // namespace zel

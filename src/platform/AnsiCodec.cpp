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
    // The converter keeps a lead byte at the very end waiting for its partner and drops it; a
    // sentinel byte makes it come out as a replacement character instead.
    QByteArray terminated(bytes.size() + 1, Qt::Uninitialized);
    std::copy(bytes.begin(), bytes.end(), terminated.begin());
    terminated.back() = '\x01';
    // A stateless decoder carries nothing between calls, so each thread keeps one: opening the
    // converter costs more than decoding a short text.
    thread_local QStringDecoder decoder(kCodePage936, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(terminated);
    if (text.endsWith(QChar(1)))
        text.chop(1);
    return text;
}

} // namespace zel

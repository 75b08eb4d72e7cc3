/*
 * Turns the processor signature words and the first adapter's hardware address into upper-case
 * hexadecimal text and joins them into one Base64 device identifier.
 */
#include "account/DeviceId.h"

#include "platform/DeviceFacts.h"

#include <QStringList>

namespace zel {

namespace {

QString processorText(const TCPUID &registers)
{
    QString text;
    // Each word is zero-padded to eight digits, so four words always give 32 characters.
    for (quint32 r : registers)
        text += QStringLiteral("%1").arg(r, 8, 16, QChar(u'0')).toUpper();
    return text;
}

} // namespace

TCPUIDInfo::TCPUIDInfo() : FCPUID(ProcessorSignature()), FCPUIDStr(processorText(FCPUID)) {}

QString TCPUIDInfo::GetCPUIDstr() const
{
    return processorText(ProcessorSignature());
}

TMacAdressInfo::TMacAdressInfo()
{
    if (const auto address = FirstAdapterAddress()) {
        QStringList parts;
        for (quint8 b : *address)
            parts << QStringLiteral("%1").arg(b, 2, 16, QChar(u'0')).toUpper();
        FMacAdress = parts.join(u'-');
    }
}

QString GetDeviceId()
{
    const TCPUIDInfo cpu;
    const TMacAdressInfo mac;
    // Both parts are ASCII, so 32 + 17 bytes = 49 encode to 68 Base64 characters, and 32 alone
    // encode to 44.
    return QString::fromLatin1((cpu.GetCPUIDstr() + mac.GetMacAdrress()).toUtf8().toBase64());
}

} // namespace zel

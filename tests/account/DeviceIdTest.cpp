#include "account/DeviceId.h"
#include "platform/DeviceFacts.h"

#include "support/QtPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace zel;

TEST(DeviceId, ProcessorAndAdapterTextsMakeAStableIdentity)
{
    const TCPUIDInfo cpu;
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(cpu.FCPUIDStr).hasMatch());
    EXPECT_EQ(cpu.FCPUIDStr.left(8), QStringLiteral("%1").arg(cpu.FCPUID[0], 8, 16, QChar(u'0')).toUpper());
    EXPECT_EQ(cpu.GetCPUIDstr(), cpu.FCPUIDStr);

    const TMacAdressInfo mac;
    const bool hasAdapter = FirstAdapterAddress().has_value();
    if (hasAdapter)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$"))
                        .match(mac.FMacAdress)
                        .hasMatch());
    else
        EXPECT_TRUE(mac.FMacAdress.isEmpty());

    const QString id = GetDeviceId();
    EXPECT_EQ(id.size(), hasAdapter ? 68 : 44);
    EXPECT_TRUE(id.endsWith(hasAdapter ? u"==" : u"=")) << id.toStdString();
    EXPECT_EQ(QByteArray::fromBase64(id.toLatin1()), (cpu.FCPUIDStr + mac.FMacAdress).toUtf8());
    EXPECT_EQ(GetDeviceId(), id);
}

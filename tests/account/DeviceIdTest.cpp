#include "account/DeviceId.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <climits>

using namespace zel;

namespace {

QString readText(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed() : QString();
}

// What the kernel says about the processors in /proc/cpuinfo, from the first entry, and the
// APIC ids of them all.
struct CpuInfo {
    int family = -1;
    int model = -1;
    int stepping = -1;
    QStringList flags;
    QList<int> apicIds;
};

CpuInfo readCpuInfo()
{
    CpuInfo info;
    for (const QString &line : readText(QStringLiteral("/proc/cpuinfo")).split(u'\n')) {
        const QString name = line.section(u':', 0, 0).trimmed();
        const QString value = line.section(u':', 1).trimmed();
        if (name == u"initial apicid")
            info.apicIds << value.toInt();
        else if (name == u"cpu family" && info.family < 0)
            info.family = value.toInt();
        else if (name == u"model" && info.model < 0)
            info.model = value.toInt();
        else if (name == u"stepping" && info.stepping < 0)
            info.stepping = value.toInt();
        else if (name == u"flags" && info.flags.isEmpty())
            info.flags = value.split(u' ');
    }
    return info;
}

// The first adapter as sysfs lists it: the lowest interface index that is not a loopback and
// has a six-byte, non-zero address, as "aa:bb:cc:dd:ee:ff".
QString firstAdapterFromSysfs()
{
    QString best;
    int bestIndex = INT_MAX;
    const QDir net(QStringLiteral("/sys/class/net"));
    for (const QString &name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = net.filePath(name) + u'/';
        const bool loopback = readText(dir + QStringLiteral("flags")).toUInt(nullptr, 16) & 0x8;
        const QString address = readText(dir + QStringLiteral("address"));
        const int index = readText(dir + QStringLiteral("ifindex")).toInt();
        if (loopback || readText(dir + QStringLiteral("addr_len")) != u"6" || address == u"00:00:00:00:00:00"
            || index >= bestIndex)
            continue;
        best = address;
        bestIndex = index;
    }
    return best;
}

} // namespace

TEST(DeviceId, ProcessorTextAgreesWithWhatTheKernelReports)
{
    const TCPUIDInfo cpu;
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(cpu.FCPUIDStr).hasMatch())
        << cpu.FCPUIDStr.toStdString();
    EXPECT_EQ(cpu.GetCPUIDstr(), cpu.FCPUIDStr);
    quint32 words[4];
    for (int i = 0; i < 4; ++i)
        words[i] = cpu.FCPUIDStr.mid(8 * i, 8).toUInt(nullptr, 16);
    const CpuInfo kernel = readCpuInfo();
    if (kernel.family < 0)
        GTEST_SKIP() << "no /proc/cpuinfo";

    // EAX: family, model and stepping, combined the way the kernel shows them.
    const quint32 eax = words[0];
    int family = (eax >> 8) & 0xf;
    int model = (eax >> 4) & 0xf;
    if (family >= 6)
        model += ((eax >> 16) & 0xf) << 4;
    if (family == 0xf)
        family += (eax >> 20) & 0xff;
    EXPECT_EQ(family, kernel.family);
    EXPECT_EQ(model, kernel.model);
    EXPECT_EQ(int(eax & 0xf), kernel.stepping);
    // EBX bits 24-31: the APIC id of one of the processors.
    EXPECT_TRUE(kernel.apicIds.contains(int(words[1] >> 24))) << (words[1] >> 24);
    // ECX and EDX in that order: SSE3 and "running under a hypervisor" are ECX bits 0 and 31,
    // the FPU and SSE2 are EDX bits 0 and 26.
    EXPECT_EQ(bool(words[2] & 1u), kernel.flags.contains(u"pni"));
    EXPECT_EQ(bool(words[2] >> 31), kernel.flags.contains(u"hypervisor"));
    EXPECT_EQ(bool(words[3] & 1u), kernel.flags.contains(u"fpu"));
    EXPECT_EQ(bool(words[3] & (1u << 26)), kernel.flags.contains(u"sse2"));
}

TEST(DeviceId, AdapterTextAndIdentity)
{
    const TMacAdressInfo mac;
    const QString sysfs = firstAdapterFromSysfs();
    EXPECT_EQ(mac.GetMacAdrress(), sysfs.toUpper().replace(u':', u'-'));

    const QString id = GetDeviceId();
    EXPECT_EQ(id.size(), sysfs.isEmpty() ? 44 : 68);
    EXPECT_EQ(id.size() - id.indexOf(u'='), sysfs.isEmpty() ? 1 : 2) << id.toStdString();
    EXPECT_EQ(QByteArray::fromBase64(id.toLatin1()), (TCPUIDInfo().FCPUIDStr + mac.GetMacAdrress()).toUtf8());
    EXPECT_EQ(GetDeviceId(), id);
}

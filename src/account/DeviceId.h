#pragma once

#include <QString>

#include <array>

namespace zel {

using TCPUID = std::array<quint32, 4>;

// The processor signature: CPUID function 1 as four 8-digit upper-case hexadecimal words.
class TCPUIDInfo {
public:
    TCPUIDInfo();
    // Computed afresh on every call.
    QString GetCPUIDstr() const;

    TCPUID FCPUID;
    QString FCPUIDStr;
};

// The first adapter's hardware address as "00-1A-2B-3C-4D-5E", or empty.
class TMacAdressInfo {
public:
    TMacAdressInfo();
    QString GetMacAdrress() const { return FMacAdress; }

    QString FMacAdress;
};

// Base64 of the processor text followed by the adapter text: 68 characters with an adapter,
// 44 without.
QString GetDeviceId();

} // namespace zel

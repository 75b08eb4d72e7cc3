#pragma once

#include <QByteArray>

#include <array>
#include <optional>

namespace zel {

// EAX, EBX, ECX, EDX of CPUID function 1, taken on the first logical processor so that the
// APIC id in EBX is the same on every call.
std::array<quint32, 4> ProcessorSignature();

// The hardware address of the first network adapter (lowest index, loopback excluded);
// nullopt when there is none.
std::optional<std::array<quint8, 6>> FirstAdapterAddress();

} // namespace zel

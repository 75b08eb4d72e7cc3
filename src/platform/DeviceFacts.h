#pragma once

#include <QByteArray>

#include <array>
#include <optional>

namespace zel {

// EAX, EBX, ECX, EDX of CPUID function 1, taken on the lowest processor the system lets this
// process use, so that the APIC id in EBX is the same on every call from any thread. The
// calling thread's processor mask is the same afterwards.
std::array<quint32, 4> ProcessorSignature();

// The hardware address of the first network adapter (lowest index, loopback excluded);
// nullopt when there is none.
std::optional<std::array<quint8, 6>> FirstAdapterAddress();

} // namespace zel

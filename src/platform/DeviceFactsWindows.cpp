/*
 * Implements the device facts for Windows. The CPUID signature is read with the calling thread
 * briefly pinned to one processor, and the adapter address is chosen from the list the IP helper
 * returns.
 */
#include "platform/DeviceFacts.h"

// winsock2.h must come before windows.h.
#include <winsock2.h>
#include <windows.h>

#include <iphlpapi.h>

#include <cpuid.h>

#include <algorithm>
#include <vector>

namespace zel {

std::array<quint32, 4> ProcessorSignature()
{
    // Only this thread moves, and only for the instruction, to the lowest processor the process
    // may use: the rest of the launcher keeps every processor.
    DWORD_PTR processMask = 0, systemMask = 0;
    DWORD_PTR previous = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) && processMask != 0)
        previous = SetThreadAffinityMask(GetCurrentThread(), processMask & (~processMask + 1));
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    if (previous != 0)
        SetThreadAffinityMask(GetCurrentThread(), previous);
    return {eax, ebx, ecx, edx};
}

std::optional<std::array<quint8, 6>> FirstAdapterAddress()
{
    ULONG size = 0;
    // The first call only asks for the buffer size; any other answer, such as no adapters at all,
    // gives nullopt.
    if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW)
        return std::nullopt;
    // The vector owns the list that the second call fills, so nothing is freed by hand.
    std::vector<quint8> buffer(size);
    auto *list = reinterpret_cast<IP_ADAPTER_INFO *>(buffer.data());
    if (GetAdaptersInfo(list, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::optional<std::array<quint8, 6>> best;
    DWORD bestIndex = MAXDWORD;
    for (const IP_ADAPTER_INFO *a = list; a != nullptr; a = a->Next) {
        if (a->AddressLength != 6 || a->Type == MIB_IF_TYPE_LOOPBACK)
            continue;
        std::array<quint8, 6> address;
        std::copy_n(a->Address, 6, address.begin());
        if (std::all_of(address.begin(), address.end(), [](quint8 b) { return b == 0; }))
            continue;
        // The smallest interface index wins whatever the list order; of two entries with the same
        // index the first is kept.
        if (a->Index < bestIndex) {
            bestIndex = a->Index;
            best = address;
        }
    }
    return best;
}

} // namespace zel

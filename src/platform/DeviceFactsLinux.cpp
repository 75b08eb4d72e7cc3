#include "platform/DeviceFacts.h"

#include <cpuid.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sched.h>

#include <algorithm>
#include <climits>

namespace zel {

namespace {

// The lowest processor the system lets this thread run on, whatever mask the caller had: the
// thread's own mask may be narrower than the process's, and processor 0 may be outside the
// set a container grants.
bool pinToLowestUsableProcessor()
{
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0)
            return true;
    }
    return false;
}

} // namespace

std::array<quint32, 4> ProcessorSignature()
{
    // Only this thread moves, and only for the instruction: the rest of the launcher keeps
    // every processor.
    cpu_set_t previous;
    const bool pinned = sched_getaffinity(0, sizeof previous, &previous) == 0 && pinToLowestUsableProcessor();
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    if (pinned)
        sched_setaffinity(0, sizeof previous, &previous);
    return {eax, ebx, ecx, edx};
}

std::optional<std::array<quint8, 6>> FirstAdapterAddress()
{
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return std::nullopt;
    std::optional<std::array<quint8, 6>> best;
    int bestIndex = INT_MAX;
    for (const ifaddrs *a = list; a != nullptr; a = a->ifa_next) {
        if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_PACKET || (a->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto *link = reinterpret_cast<const sockaddr_ll *>(a->ifa_addr);
        if (link->sll_halen != 6)
            continue;
        std::array<quint8, 6> address;
        std::copy_n(link->sll_addr, 6, address.begin());
        if (std::all_of(address.begin(), address.end(), [](quint8 b) { return b == 0; }))
            continue;
        if (link->sll_ifindex < bestIndex) {
            bestIndex = link->sll_ifindex;
            best = address;
        }
    }
    freeifaddrs(list);
    return best;
}

} // namespace zel

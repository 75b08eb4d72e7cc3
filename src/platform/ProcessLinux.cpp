#include "platform/Process.h"

#include <cerrno>
#include <csignal>

namespace zel {

bool ProcessStillActive(qint64 handle)
{
    if (handle <= 0 || handle > qint64(INT32_MAX))
        return false;
    // EPERM: the process exists but belongs to someone else.
    return ::kill(pid_t(handle), 0) == 0 || errno == EPERM;
}

} // namespace zel

#pragma once

#include "core/ZelError.h"

#include <functional>

// The message of the ZelError the call raises; empty when it raises none.
inline QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const zel::ZelError &e) {
        return e.message();
    }
    return {};
}

/*
 * Keeps the message as UTF-8 in the standard exception and reads it back.
 */
#include "core/ZelError.h"

namespace zel {

ZelError::ZelError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString ZelError::message() const
{
    return QString::fromUtf8(what());
}

} // namespace zel

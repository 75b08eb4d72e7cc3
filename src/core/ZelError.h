#pragma once

#include <QString>
#include <stdexcept>

namespace zel {

// The one exception type of the launcher: its message is what a player or a log sees.
class ZelError : public std::runtime_error {
public:
    explicit ZelError(const QString &message);
    QString message() const;
};

} // namespace zel

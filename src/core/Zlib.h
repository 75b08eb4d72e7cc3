#pragma once

#include <QByteArray>

#include <functional>
#include <limits>
#include <memory>

namespace zel {

// Inflates an RFC 1950 stream fed in pieces. Throws ZelError on damaged data, on data after
// the stream's end, and when the output would pass the limit.
class ZlibInflater {
public:
    using Sink = std::function<void(QByteArrayView)>;
    explicit ZlibInflater(Sink sink, qint64 outputLimit = std::numeric_limits<qint64>::max());
    ~ZlibInflater();
    ZlibInflater(const ZlibInflater &) = delete;
    ZlibInflater &operator=(const ZlibInflater &) = delete;

    void feed(QByteArrayView input);
    bool finished() const { return m_finished; }

private:
    struct State;
    std::unique_ptr<State> m_state;
    Sink m_sink;
    qint64 m_limit;
    qint64 m_produced = 0;
    bool m_finished = false;
};

// Inflates a whole stream; throws ZelError unless it is complete and valid.
QByteArray ZlibInflate(QByteArrayView input, qint64 outputLimit = std::numeric_limits<qint64>::max());
// An RFC 1950 stream at the best compression.
QByteArray ZlibCompress(QByteArrayView input);

} // namespace zel

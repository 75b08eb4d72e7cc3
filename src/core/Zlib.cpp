/*
 * Wraps zlib's inflate for streams that arrive in pieces. Each decompressed chunk goes to a sink
 * callback as soon as it is produced, and the output is counted against a limit. ZlibInflate
 * builds one inflater whose sink appends to a QByteArray, feeds it all the input in one call, and
 * then requires that the stream has ended. ZlibCompress is the one-shot reverse.
 */
#include "core/Zlib.h"

#include "core/ZelError.h"

#include <zlib.h>

namespace zel {

namespace {
// Each inflate call writes at most this many bytes, into a buffer on feed's stack.
constexpr int kBlock = 32768;
}

struct ZlibInflater::State {
    z_stream stream{};
};

ZlibInflater::ZlibInflater(Sink sink, qint64 outputLimit)
    : m_state(std::make_unique<State>()), m_sink(std::move(sink)), m_limit(outputLimit)
{
    if (inflateInit(&m_state->stream) != Z_OK)
        throw ZelError(QStringLiteral("zlib: cannot start inflating"));
}

ZlibInflater::~ZlibInflater()
{
    inflateEnd(&m_state->stream);
}

void ZlibInflater::feed(QByteArrayView input)
{
    if (input.isEmpty())
        return;
    if (m_finished)
        throw ZelError(QStringLiteral("zlib: data after the end of the stream"));
    z_stream &z = m_state->stream;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.data()));
    z.avail_in = uInt(input.size());
    char out[kBlock];
    while (z.avail_in > 0 && !m_finished) {
        z.next_out = reinterpret_cast<Bytef *>(out);
        z.avail_out = kBlock;
        const int rc = inflate(&z, Z_NO_FLUSH);
        // Z_BUF_ERROR only means no progress was possible, so it is not treated as damage.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            throw ZelError(
                QStringLiteral("zlib: %1").arg(QString::fromLatin1(z.msg ? z.msg : "damaged stream")));
        const qsizetype n = kBlock - qsizetype(z.avail_out);
        m_produced += n;
        // The check runs before the sink call, so a chunk that crosses the limit is never
        // delivered. With a limit of 100 and 150 bytes produced, feed throws and the sink sees
        // none of that chunk.
        if (m_produced > m_limit)
            throw ZelError(QStringLiteral("zlib: the data inflates past %1 bytes").arg(m_limit));
        if (n > 0)
            m_sink(QByteArrayView(out, n));
        // At stream end the loop stops. Z_BUF_ERROR with no output breaks out instead, leaving the
        // remaining input to wait for the next feed.
        if (rc == Z_STREAM_END)
            m_finished = true;
        else if (rc == Z_BUF_ERROR && n == 0)
            break;
    }
    // Input still left after the stream has ended is rejected as trailing data.
    if (m_finished && z.avail_in > 0)
        throw ZelError(QStringLiteral("zlib: data after the end of the stream"));
}

QByteArray ZlibInflate(QByteArrayView input, qint64 outputLimit)
{
    QByteArray out;
    ZlibInflater inflater([&](QByteArrayView piece) { out.append(piece); }, outputLimit);
    inflater.feed(input);
    if (!inflater.finished())
        throw ZelError(QStringLiteral("zlib: the stream is incomplete"));
    return out;
}

QByteArray ZlibCompress(QByteArrayView input)
{
    // compressBound gives the worst-case size, and out is shrunk afterwards to the size compress2
    // reports.
    uLongf size = compressBound(uLong(input.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(input.data()),
                  uLong(input.size()), Z_BEST_COMPRESSION)
        != Z_OK)
        throw ZelError(QStringLiteral("zlib: cannot compress"));
    out.resize(qsizetype(size));
    return out;
}

} // namespace zel

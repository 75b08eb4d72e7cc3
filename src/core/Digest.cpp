/*
 * Digest helpers built on OpenSSL. Md5Stream owns one EVP MD5 context, which update feeds and
 * finishHex closes. Md5Behind moves the update calls to a worker thread. add queues a block under
 * the mutex, and work pops blocks and hashes them outside the lock. The condition variable wakes
 * whichever side is waiting for queue space, new data or the close flag. MD5OfText, MD5OfFile and
 * HmacSha1Hex are one-shot helpers, and only the HMAC result is lower-case.
 */
#include "core/Digest.h"

#include "core/ZelError.h"
#include "platform/AnsiCodec.h"
#include "platform/NativePath.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace zel {

Md5Stream::Md5Stream() : m_ctx(EVP_MD_CTX_new())
{
    if (m_ctx == nullptr || EVP_DigestInit_ex(m_ctx, EVP_md5(), nullptr) != 1)
        throw ZelError(QStringLiteral("MD5 is not available"));
}

Md5Stream::~Md5Stream()
{
    EVP_MD_CTX_free(m_ctx);
}

void Md5Stream::update(QByteArrayView bytes)
{
    EVP_DigestUpdate(m_ctx, bytes.data(), size_t(bytes.size()));
}

QString Md5Stream::finishHex()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(m_ctx, digest, &length);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex().toUpper());
}

// The thread starts while the constructor runs. m_worker is declared last, so the mutex, queue and
// MD5 context are already constructed when work() begins.
Md5Behind::Md5Behind() : m_worker([this] { work(); }) {}

Md5Behind::~Md5Behind()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
    // After finishHex has joined the thread it is no longer joinable, so the destructor only joins
    // a worker that is still running.
    if (m_worker.joinable())
        m_worker.join();
}

void Md5Behind::add(const QByteArray &block)
{
    std::unique_lock lock(m_mutex);
    // Only the bytes already queued are compared with the limit, so one large block can push the
    // total past kQueueLimit. With 7 MiB waiting, a 4 MiB block is still accepted.
    m_changed.wait(lock, [&] { return m_queued < kQueueLimit; });
    m_queue.push_back(block);
    m_queued += block.size();
    lock.unlock();
    m_changed.notify_all();
}

QString Md5Behind::finishHex()
{
    {
        const std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_changed.notify_all();
    m_worker.join();
    return m_md5.finishHex();
}

void Md5Behind::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // When closed, the worker still drains every queued block and returns only once the queue
        // is empty, so finishHex hashes everything that was added.
        m_changed.wait(lock, [&] { return !m_queue.empty() || m_closed; });
        if (m_queue.empty())
            return;
        const QByteArray block = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        m_md5.update(block);
        lock.lock();
        // The count drops only after the block has been hashed, so a block that is being hashed
        // still counts against the limit that add() waits on.
        m_queued -= block.size();
        m_changed.notify_all();
    }
}

QString MD5OfText(const QString &text)
{
    Md5Stream md5;
    md5.update(AnsiCodec::fromUnicode(text));
    return md5.finishHex();
}

QString MD5OfFile(const QString &path)
{
    QFile file(ToNativePath(path));
    if (!file.open(QIODevice::ReadOnly))
        throw ZelError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()));
    Md5Stream md5;
    // Reads 100 KiB at a time into one reused buffer, and each read hashes only the n bytes it
    // actually got.
    constexpr qint64 kBlock = 102400;
    QByteArray buffer(kBlock, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), kBlock);
        if (n < 0)
            throw ZelError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
        if (n == 0)
            break;
        md5.update(QByteArrayView(buffer.constData(), n));
    }
    return md5.finishHex();
}

QString HmacSha1Hex(const QByteArray &key, const QByteArray &message)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha1(), key.constData(), int(key.size()),
         reinterpret_cast<const unsigned char *>(message.constData()), size_t(message.size()), digest,
         &length);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex());
}

} // namespace zel

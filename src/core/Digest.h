#pragma once

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

struct evp_md_ctx_st;

namespace zel {

// MD5 of the text's ANSI bytes as 32 upper-case hexadecimal digits.
QString MD5OfText(const QString &text);
// MD5 of the file's bytes, read in blocks, as 32 upper-case hexadecimal digits. Throws ZelError
// when the file cannot be opened or read.
QString MD5OfFile(const QString &path);
// HMAC-SHA1 as 40 lower-case hexadecimal digits.
QString HmacSha1Hex(const QByteArray &key, const QByteArray &message);

// Incremental MD5 for data that arrives in pieces (downloads hash as they write).
class Md5Stream {
public:
    Md5Stream();
    ~Md5Stream();
    Md5Stream(const Md5Stream &) = delete;
    Md5Stream &operator=(const Md5Stream &) = delete;
    void update(QByteArrayView bytes);
    // 32 upper-case hexadecimal digits; the stream is finished afterwards.
    QString finishHex();

private:
    evp_md_ctx_st *m_ctx;
};

// An Md5Stream fed on a thread of its own, so a download hashes while it reads and writes rather
// than after. Blocks are shared, not copied; once kQueueLimit bytes wait, add() waits too.
class Md5Behind {
public:
    static constexpr qint64 kQueueLimit = 8 << 20;
    Md5Behind();
    ~Md5Behind();
    Md5Behind(const Md5Behind &) = delete;
    Md5Behind &operator=(const Md5Behind &) = delete;
    void add(const QByteArray &block);
    // Waits for every added block; 32 upper-case hexadecimal digits.
    QString finishHex();

private:
    void work();

    Md5Stream m_md5;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_queue;
    qint64 m_queued = 0;
    bool m_closed = false;
    std::thread m_worker;
};

} // namespace zel

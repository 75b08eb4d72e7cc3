#pragma once

#include <QByteArray>
#include <QString>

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

} // namespace zel

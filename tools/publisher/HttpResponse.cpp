/*
 * Builds HttpResponse values with a single Content-Type header and maps status codes to the reason
 * phrases used in the status line.
 */
#include "HttpResponse.h"

namespace zel::publisher {

HttpResponse HttpResponse::json(int status, const QByteArray &body)
{
    return text(status, body, "application/json; charset=utf-8");
}

// No Content-Length is set here; send derives it from contentLength().
HttpResponse HttpResponse::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.headers.append({"Content-Type", contentType});
    return r;
}

QByteArray ReasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 416:
        return "Range Not Satisfiable";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    // An unlisted code still gets a non-empty phrase, so the status line keeps its three parts.
    default:
        return "Status";
    }
}

} // namespace zel::publisher

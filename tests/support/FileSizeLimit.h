#pragma once

// While one of these lives, a write that takes a file past the limit fails, as it would on a full
// disk. It rests on POSIX's file size limit: Windows has no such thing, so the tests that use it
// are POSIX tests.

#include <QtGlobal>

#ifndef Q_OS_WIN

#include <sys/resource.h>

#include <csignal>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        // The limit answers with SIGXFSZ, which would end the test; ignored, the write fails instead.
        m_previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = m_old;
        tight.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_previous);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old{};
    void (*m_previous)(int) = nullptr;
};

#endif

#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <QtGlobal>

// The launcher keeps its settings file in the temporary folder; a test that builds the controller
// gets a folder of its own, so no file of an earlier run (or of another test) is read or written.
struct OwnTempFolder {
    QByteArray previous = qgetenv("TMPDIR");
    QTemporaryDir dir;

    OwnTempFolder() { qputenv("TMPDIR", dir.path().toUtf8()); }
    ~OwnTempFolder()
    {
        if (previous.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previous);
    }
    OwnTempFolder(const OwnTempFolder &) = delete;
    OwnTempFolder &operator=(const OwnTempFolder &) = delete;
};

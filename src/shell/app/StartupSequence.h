#pragma once

#include <QString>

namespace zel {

class TuClientApp;

// The launcher's start-up, run once from the controller's start-up timer: the game directory
// and the installed copy, settings and lists, the update catalogue, the server catalogue, the
// client package, the data-file and launcher updates, the embedded files, the shortcut, the
// game file passes, and finally the remembered server.
class StartupSequence {
public:
    enum class Outcome {
        Completed,       // catalogue loaded, files current or being made current
        CatalogueFailed, // no server catalogue: the window stays without servers
        Restarting,      // an update replaces the launcher and starts it again
    };

    StartupSequence(TuClientApp &app, const QString &exePath, const QString &dataFilePath);
    Outcome Run();

private:
    void readUpdateCatalogue(bool headerOnly);
    void checkClientPackage();
    bool updateLauncher();
    void releaseEmbeddedFiles();

    TuClientApp &m_app;
    QString m_exePath;
    QString m_dataFilePath;
};

} // namespace zel

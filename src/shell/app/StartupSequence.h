#pragma once

#include <QMetaType>
#include <QString>

#include <functional>

namespace zel {

class TuClientApp;
struct LauncherEnvironment;

// The start-up's steps, each reported once it is behind it.
enum class StartupStep {
    GameDirectory,   // the game directory found and recorded, the launcher copies installed
    Lists,           // settings, resolution and speed lists read
    Catalogue,       // the server catalogue loaded
    ClientPackage,   // the client package window closed
    LauncherCurrent, // the data file and the launcher are current (no restart prepared)
    EmbeddedFiles,   // the data file's embedded files released
    Shortcut,        // the desktop link made or kept
    GameFiles,       // the game file passes run
    Monitor,         // the mini timer switched and the speed monitor on
    RememberedServer // the checks over and the player's server selected
};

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

    // reached hears of each step once it is behind it.
    StartupSequence(TuClientApp &app, const LauncherEnvironment &environment,
                    std::function<void(StartupStep)> reached);
    Outcome Run();

private:
    void readUpdateCatalogue(bool headerOnly);
    void checkClientPackage();
    bool updateLauncher();
    void releaseEmbeddedFiles();

    TuClientApp &m_app;
    const LauncherEnvironment &m_env;
    std::function<void(StartupStep)> m_reached;
};

} // namespace zel

Q_DECLARE_METATYPE(zel::StartupStep)

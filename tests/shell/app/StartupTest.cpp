// The launcher's whole start-up in this process, against the real zel-publisher with the demo
// content: the controller gets an environment of the test's own (launcher folder, settings,
// temporary folder, seen list, quit, script starter), and each step's outcome is checked at the
// moment the step reports itself, so the order of the outcomes is checked too.

#include "core/Deployment.h"
#include "e2e/Installation.h"
#include "shell/DataFile.h"
#include "shell/app/MainWindow.h"
#include "shell/app/MessagePresenter.h"
#include "shell/app/SplashWindow.h"
#include "shell/app/TuClientApp.h"
#include "shell/ui/controls/TuCombobox.h"
#include "shell/ui/controls/TuTreeView.h"

#include <gtest/gtest.h>

using namespace zel;
using e2e::Installation;

namespace {

// A process variable set for the test's lifetime: the registry store and the desktop folder
// follow the home folder.
class ScopedVariable {
public:
    // Saves whether the variable was set, and its value, before overwriting it, so the destructor
    // can tell restore from unset.
    ScopedVariable(const char *name, const QString &value)
        : m_name(name), m_previous(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value.toUtf8());
    }
    // Puts back the earlier value, or removes the variable if it was not set before.
    ~ScopedVariable()
    {
        if (m_had)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }

private:
    // Kept as a pointer; the shown callers pass string literals.
    const char *m_name;
    QByteArray m_previous;
    bool m_had;
};

// Records each script path and reports success without running anything; the LauncherCurrent step
// expects the list still empty.
struct RecordingScripts : ScriptStarter {
    QStringList started;
    bool start(const QString &scriptPath) override
    {
        started.append(scriptPath);
        return true;
    }
};

// Keeps the text of each notice and declines each question; the test ends expecting no notices.
struct QuietMessages : MessagePresenter {
    QStringList shown;
    void inform(const QString &, const QString &text, bool) override { shown.append(text); }
    bool ask(const QString &, const QString &) override { return false; }
};

bool exists(const QString &path)
{
    return QFileInfo::exists(path);
}

TEST(Startup, EveryStepInOrderAgainstThePublisher)
{
    PublisherProcess publisher(e2e::demoPublisherConfig());
    QTemporaryDir sources;
    // The manifest embeds this file, and the EmbeddedFiles step expects its exact bytes under
    // ZelQarix/docs.
    e2e::writeFile(sources.filePath(QStringLiteral("readme.txt")), "released from the data file\n");
    // The news pane stays out: the embedded browser does not run under the sanitizers.
    Installation installation(
        publisher.url(), [](QString &skin) { e2e::dropObject(skin, QStringLiteral("WebNews")); },
        [&](e2e::json &manifest) {
            // One embedded entry, zlib-compressed, not replacing an existing file, at a
            // backslash-separated relative path.
            manifest["files"] =
                e2e::json::array({{{"path", "ZelQarix\\docs"},
                                   {"file", sources.filePath(QStringLiteral("readme.txt")).toStdString()},
                                   {"fileName", "readme.txt"},
                                   {"zlib", true},
                                   {"replace", false}}});
        });
    // Both are set before the globals, app and form below are built, and restored when the test
    // ends.
    const ScopedVariable home("HOME", installation.path(QStringLiteral("home")));
    const ScopedVariable config("XDG_CONFIG_HOME", installation.path(QStringLiteral("home/.config")));

    Globals globals;
    TExeInfo record;
    ASSERT_TRUE(DataFile(installation.dataFile()).ReadRecord(record));
    globals.g_sAppTitle = record.sTitle;
    // The launcher folder and the home path both point at the game folder, with a trailing slash.
    globals.uHomePath = globals.sLauncherDir = installation.path(QStringLiteral("game/"));

    LauncherEnvironment env;
    env.exePath = installation.launcher;
    env.dataFilePath = installation.dataFile();
    env.settingsPath = installation.path(QStringLiteral("tmp/settings.ini"));
    env.tempFolder = installation.path(QStringLiteral("tmp/"));
    env.seenListPath = installation.path(QStringLiteral("game/DirMd5.txt"));
    env.pid = 4242;
    env.deployment = Deployment::FromJson(e2e::readFile(installation.path(QStringLiteral("deploy.json"))),
                                          Deployment::Defaults());
    // quit counts calls instead of ending the process; LauncherCurrent expects none.
    int quits = 0;
    env.quit = [&] { ++quits; };
    const auto scripts = std::make_shared<RecordingScripts>();
    env.scripts = scripts;
    env.clock = [] { return qint64(0); };

    QuietMessages messages;
    TuClientApp app(globals, env, messages);
    // Any URL the app asks to open is dropped.
    app.setUrlOpener([](const QUrl &) {});
    TSplashForm_Login_ZelK9 splash(globals.g_sAppTitle);
    auto *form = new TMainForm(globals, &app, &splash, &splash);
    DataFile dataFile(env.dataFilePath);
    form->LoadFromSkinData(dataFile);
    auto *tree = form->findChild<TuTreeView *>();
    ASSERT_NE(tree, nullptr);

    const QString game = installation.gameDir();
    const QString client = game + QStringLiteral("ZelQarix/GameClient.exe");
    const QString released = game + QStringLiteral("ZelQarix/docs/readme.txt");
    const QString shortcut = installation.path(QStringLiteral("home/Desktop/ZelLogin.desktop"));
    const QString systemFile = game + QStringLiteral("ZelQarix/data/notice.txt");

    QList<StartupStep> steps;
    // Each step is checked inside the handler, at the moment it is reported, so each expectation
    // sees the state between its step and the next; for example the client is absent at Catalogue
    // and present at ClientPackage.
    QObject::connect(&app, &TuClientApp::startupStepDone, &app, [&](StartupStep step) {
        steps.append(step);
        switch (step) {
        case StartupStep::GameDirectory:
            EXPECT_EQ(globals.g_sFenPath, game);
            EXPECT_TRUE(exists(game + QStringLiteral("ZelLogin.exe")));
            EXPECT_TRUE(exists(game + QStringLiteral("ZelLogin.dat")));
            EXPECT_TRUE(exists(installation.registryStore()));
            // The server list is still empty at the first step.
            EXPECT_EQ(app.serverInfo().ServerList.Count(), 0);
            break;
        case StartupStep::Lists:
            EXPECT_EQ(form->findChild<TuResolutionCombobox *>()->count(), 3);
            // The lists step fills the resolution box but leaves the tree empty.
            EXPECT_EQ(tree->topLevelItemCount(), 0);
            break;
        case StartupStep::Catalogue:
            EXPECT_FALSE(app.serverInfo().Modinfo.ServerLstUrl().isEmpty());
            EXPECT_FALSE(exists(client));
            break;
        case StartupStep::ClientPackage:
            EXPECT_TRUE(exists(client));
            EXPECT_FALSE(exists(released));
            break;
        case StartupStep::LauncherCurrent:
            EXPECT_EQ(quits, 0);
            EXPECT_TRUE(scripts->started.isEmpty());
            break;
        case StartupStep::EmbeddedFiles:
            EXPECT_EQ(e2e::readFile(released), QByteArray("released from the data file\n"));
            EXPECT_FALSE(exists(shortcut));
            break;
        case StartupStep::Shortcut:
            EXPECT_TRUE(exists(shortcut));
            EXPECT_FALSE(exists(systemFile));
            break;
        case StartupStep::GameFiles:
            EXPECT_TRUE(exists(systemFile));
            // SpeedCheck is still false here and turns true by the Monitor step.
            EXPECT_FALSE(app.kernelMonitor().SpeedCheck());
            break;
        case StartupStep::Monitor:
            EXPECT_TRUE(app.kernelMonitor().SpeedCheck());
            // The start-up checks are still running at Monitor and are over by RememberedServer.
            EXPECT_TRUE(app.AtCheckVer());
            break;
        case StartupStep::RememberedServer:
            EXPECT_FALSE(app.AtCheckVer());
            break;
        }
    });
    // Stays empty until startupFinished reports, so an empty value after the wait means it never
    // finished.
    std::optional<bool> finished;
    QObject::connect(&app, &TuClientApp::startupFinished, &app, [&](bool loaded) { finished = loaded; });

    app.Open();
    waitUntil([&] { return finished.has_value(); }, 120000);
    ASSERT_TRUE(finished.has_value());
    EXPECT_TRUE(*finished);
    // The order is also checked as a whole, which catches a step reported twice or never.
    EXPECT_EQ(steps,
              (QList<StartupStep>{StartupStep::GameDirectory, StartupStep::Lists, StartupStep::Catalogue,
                                  StartupStep::ClientPackage, StartupStep::LauncherCurrent,
                                  StartupStep::EmbeddedFiles, StartupStep::Shortcut, StartupStep::GameFiles,
                                  StartupStep::Monitor, StartupStep::RememberedServer}));
    // The server list came by itself and fills the tree by zone.
    waitUntil([&] { return tree->topLevelItemCount() > 0; }, 30000);
    EXPECT_GT(app.serverInfo().ServerList.Count(), 0);
    EXPECT_GT(tree->topLevelItemCount(), 0);
    // The background pass ends on its own: every catalogue item with an MD5 is then seen.
    waitUntil([&] { return e2e::readFile(env.seenListPath).count("\r\n") == 6; }, 60000);
    EXPECT_EQ(e2e::readFile(env.seenListPath).count("\r\n"), 6);
    // Any notice from the app fails the test and prints its text.
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(u'\n').toStdString();
}

} // namespace

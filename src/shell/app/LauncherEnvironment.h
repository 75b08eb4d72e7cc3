#pragma once

#include "catalogue/CatalogueRetrieval.h"
#include "core/Deployment.h"
#include "update/ReplacementScript.h"

#include <QString>

#include <functional>
#include <memory>

namespace zel {

// What the launcher takes from the process around it, built once by the entry and handed to
// the controller and its start-up; tests build their own.
struct LauncherEnvironment {
    QString exePath;      // the running launcher
    QString dataFilePath; // its data file
    QString settingsPath; // the launcher's own settings
    QString tempFolder;   // where replacement scripts are written, with a trailing separator
    QString seenListPath; // the update items already current, beside the running launcher
    qint64 pid = 0;       // the process the replacement scripts wait for
    Deployment deployment;
    std::function<void()> quit;             // ends the event loop
    std::shared_ptr<ScriptStarter> scripts; // starts the replacement scripts
    std::function<qint64()> clock;          // milliseconds on a steady clock
    int gateConnectMs = 10000;
    CatalogueBounds catalogue;

    // This process's: its executable and data file, the settings and scripts in the user's
    // temporary folder, the seen list beside the executable, the application's quit, the
    // platform's shell for scripts and the steady clock.
    static LauncherEnvironment OfThisProcess(const QString &appTitle, Deployment deployment);
};

} // namespace zel

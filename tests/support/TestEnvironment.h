#pragma once

#include "shell/app/LauncherEnvironment.h"

// The test process's own environment with the data file under test beside it.
inline zel::LauncherEnvironment TestEnvironment(const QString &dataFile, const QString &appTitle,
                                                zel::Deployment deployment)
{
    zel::LauncherEnvironment env = zel::LauncherEnvironment::OfThisProcess(appTitle, std::move(deployment));
    env.dataFilePath = dataFile;
    return env;
}

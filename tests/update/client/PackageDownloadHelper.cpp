// Runs the package worker for a game folder and a main package address, as the launcher's
// start-up would, and exits: 0 when every file installed, 1 otherwise (the reasons on stderr).

#include "update/TDownLoads.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: package_download_helper GAME_DIR/ MAIN_PACKAGE_URL\n", stderr);
        return 2;
    }
    zel::PackageJob job;
    job.gameDir = args[1];
    job.FirstZip = args[2];
    zel::TDownLoads worker(job, false);
    worker.start();
    worker.wait();
    for (const QString &failure : worker.Failures())
        std::fprintf(stderr, "%s\n", qPrintable(failure));
    return worker.Failures().isEmpty() ? 0 : 1;
}

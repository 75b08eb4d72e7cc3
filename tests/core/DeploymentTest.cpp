/*
 * Checks that Deployment has built-in defaults, that Load takes overrides from the JSON file named
 * in the ZELLOGIN_DEPLOY environment variable and keeps defaults for the other members, and which
 * malformed JSON FromJson rejects with which message.
 */
#include "core/Deployment.h"
#include "core/ZelError.h"

#include "support/ErrorOf.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zel;

TEST(Deployment, DefaultsAndOverrides)
{
    const Deployment defaults = Deployment::Defaults();
    EXPECT_TRUE(defaults.accountApi.startsWith(u"http")) << defaults.accountApi.toStdString();
    EXPECT_TRUE(defaults.ipEcho.startsWith(u"http"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deploy.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"accountApi": "http://127.0.0.1:9000"})");
    file.close();
    qputenv("ZELLOGIN_DEPLOY", path.toUtf8());
    // The file sets only accountApi, so ipEcho must still equal the default.
    const Deployment loaded = Deployment::Load();
    EXPECT_EQ(loaded.accountApi, QStringLiteral("http://127.0.0.1:9000"));
    EXPECT_EQ(loaded.ipEcho, defaults.ipEcho);

    qputenv("ZELLOGIN_DEPLOY", dir.filePath(QStringLiteral("absent.json")).toUtf8());
    EXPECT_TRUE(errorOf([] { Deployment::Load(); }).startsWith(u"cannot read the deployment file"));
    // Unsetting the variable keeps later tests from loading this temporary file.
    qunsetenv("ZELLOGIN_DEPLOY");

    // Member names are matched exactly, so a different capitalisation is an unknown member.
    EXPECT_EQ(errorOf([&] { Deployment::FromJson(R"({"accountAPI": "x"})", defaults); }),
              QStringLiteral("deployment values: unknown member accountAPI"));
    EXPECT_EQ(errorOf([&] { Deployment::FromJson(R"({"ipEcho": 5})", defaults); }),
              QStringLiteral("deployment values: ipEcho must be a string"));
    // A top-level array is rejected. Only a non-empty message is required, not its wording.
    EXPECT_FALSE(errorOf([&] { Deployment::FromJson("[1]", defaults); }).isEmpty());
}

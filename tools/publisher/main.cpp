// zel-publisher: a reference publisher on loopback — documents and files, the account API,
// the IP-echo page and login gates — for trying a launcher before going live, and for tests.

#include "GateServer.h"
#include "HttpService.h"
#include "PublisherConfig.h"
#include "core/Deployment.h"
#include "core/ZelError.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

using namespace zel;
using namespace zel::publisher;

namespace {

// Printed whole on stdout when "--help" or "-h" appears anywhere on the command line, before the
// rest of the line is parsed.
const char *kHelp =
    R"(usage: zel-publisher CONFIG.json [--ports-file PATH] [--log-file PATH] [--exit-after SECONDS]

Serves, on 127.0.0.1 only:
  files under the config's contentRoot (GET/HEAD, single byte ranges: 206, 416, If-Range)
  files under the "mirror" object's contentRoot (default "mirror") on a port of its own, with
  the object's own "faults", when the config has one
  all of it over https as well on a port of its own, when the config's "tls" names a PEM
  "certificate" and its "key" (and optionally a "port")
  /api/user/{login,sendsms,phoneReg,phoneLogin,identification,smallLogin}  the account API (signed)
  /static/customercare/yourIP.asp                                the IP-echo page
  one TCP listener per configured login gate (challenge, answer check, scripted replies)
  /__admin/sms?phone=P        the last SMS code issued to P
  /__admin/fault  (POST JSON) a fault for a path: status, cutAfter, delayMs, stall, drop, count
  /__admin/publicip           the address the IP-echo page shows; POST {"ip": "A.B.C.D"} to
                              change it ("" shows each caller its own address)
  /__admin/gate/NAME          the gate's answers; POST a JSON array of actions to run them
  /__admin/stop  (POST)       stops the publisher once the answer is sent

Ports 0 in the config are chosen by the system. On start one JSON line on stdout gives the
ports: {"http": P, "https": P (with tls), "mirror": P (with a mirror), "gates": {"NAME": P, ...}}. The log goes to stderr. SIGINT or SIGTERM stops
the publisher cleanly. Pass phrases come from the deployment values (ZELLOGIN_DEPLOY).

For a caller that can read no pipe of this process and send it no signal (a Windows test program
under Wine): --ports-file writes the ports line into a file as well (whole, or not at all),
--log-file sends the log there instead of stderr, and --exit-after stops the publisher after
that many seconds, should its caller never stop it.
)";

// The parsed command line: an empty string means the option was not given, and exitAfterSeconds 0
// means no time limit.
struct Options {
    QString config;
    QString portsFile;
    QString logFile;
    int exitAfterSeconds = 0;
};

// Nullopt for a command line that is not understood.
std::optional<Options> parseOptions(const QStringList &args)
{
    Options options;
    // Any argument not starting with "--" is the config path, and a second one makes the line not
    // understood, so "a.json b.json" gives nullopt.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (!arg.startsWith(QStringLiteral("--"))) {
            if (!options.config.isEmpty())
                return std::nullopt;
            options.config = arg;
            continue;
        }
        // Each "--" option takes the next argument as its value, even one that itself starts with
        // "--"; an option given last, with nothing after it, is refused.
        if (i + 1 >= args.size())
            return std::nullopt;
        const QString &value = args[++i];
        if (arg == QStringLiteral("--ports-file")) {
            options.portsFile = value;
        } else if (arg == QStringLiteral("--log-file")) {
            options.logFile = value;
        } else if (arg == QStringLiteral("--exit-after")) {
            // Only a positive integer is taken, because 0 in Options means no timer: "0", "-5" or
            // "ten" all give nullopt.
            bool ok = false;
            options.exitAfterSeconds = value.toInt(&ok);
            if (!ok || options.exitAfterSeconds <= 0)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // A line with options but no config path, such as "--log-file x", is refused.
    if (options.config.isEmpty())
        return std::nullopt;
    return options;
}

// Set only when --log-file is given, pointing at the QFile on main's stack, which lives until main
// returns; logToFile uses it without a null check.
QFile *logFile = nullptr;

// Formats each message with Qt's message pattern, adds a newline and flushes, so every line is in
// the file as soon as it is logged, even if the process is killed later.
void logToFile(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    logFile->write(qFormatLogMessage(type, context, message).toUtf8() + '\n');
    logFile->flush();
}

// QSaveFile writes to a temporary file and renames it only on commit, so a caller polling the path
// sees the whole line or no file; false if opening, a short write or the commit fails.
bool writePortsFile(const QString &path, const std::string &line)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly)
           && file.write(line.data(), qint64(line.size())) == qint64(line.size()) && file.commit();
}

QByteArray readPem(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ZelError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// Throws rather than handing a null certificate to the TLS set-up.
QSslCertificate loadCertificate(const QString &path)
{
    const QSslCertificate certificate(readPem(path));
    if (certificate.isNull())
        throw ZelError(QStringLiteral("%1 holds no PEM certificate").arg(path));
    return certificate;
}

QSslKey loadKey(const QString &path)
{
    const QByteArray pem = readPem(path);
    // The same PEM bytes are tried as RSA and then as EC, and the first key that is not null is
    // returned.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec}) {
        const QSslKey key(pem, algorithm);
        if (!key.isNull())
            return key;
    }
    throw ZelError(QStringLiteral("%1 holds no PEM private key (RSA or EC)").arg(path));
}

// Filled by socketpair in main: end 0 is watched by a QSocketNotifier, end 1 is written by
// onSignal.
int signalPipe[2];

// Only a one-byte write() runs inside the handler, since write is async-signal-safe; quitting
// happens later in the notifier's slot on the event loop. A failed write is ignored.
void onSignal(int)
{
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Checked before parsing, so help works even on a line parseOptions would refuse; exits with
    // 0.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    const std::optional<Options> options = parseOptions(args);
    if (!options) {
        std::fputs(
            "usage: zel-publisher CONFIG.json [--ports-file PATH] [--log-file PATH] [--exit-after SECONDS] "
            "(see --help)\n",
            stderr);
        // Status 2 for a command line that is not understood; runtime failures below give 1.
        return 2;
    }
    // Constructed even without --log-file so it outlives app.exec(); Append keeps the log of
    // earlier runs in the same file.
    QFile log(options->logFile);
    if (!options->logFile.isEmpty()) {
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append)) {
            std::fprintf(stderr, "zel-publisher: cannot write the log %s\n", qPrintable(options->logFile));
            return 1;
        }
        logFile = &log;
        // Installed only after logFile is set, so the handler never sees a null pointer.
        qInstallMessageHandler(logToFile);
    }
    // From here on, any ZelError or JSON exception, from loading the config to writing the ports
    // file, ends the process with status 1 and a message on stderr.
    try {
        const PublisherConfig config = PublisherConfig::Load(options->config);
        const Deployment deployment = Deployment::Load();
        const auto coder = CreateMessageCoder(deployment);
        const ChallengePassPhrases phrases = ChallengePassPhrases::From(deployment);

        // The vector owns the gates and HttpService only gets raw pointers; declared before http,
        // the gates are destroyed after it.
        std::vector<std::unique_ptr<GateServer>> gates;
        QList<GateServer *> gatePointers;
        nlohmann::json ports = {{"gates", nlohmann::json::object()}};
        for (const GateConfig &g : config.gates) {
            gates.push_back(std::make_unique<GateServer>(g, *coder, phrases));
            const quint16 port = gates.back()->listen();
            // listen() gives 0 on failure; a configured port of 0 lets the system choose, so the
            // port reported is the one listen() returns.
            if (port == 0)
                throw ZelError(QStringLiteral("gate %1 cannot listen on port %2").arg(g.name).arg(g.port));
            ports["gates"][g.name.toStdString()] = port;
            gatePointers.append(gates.back().get());
        }
        // One HttpService can hold several listeners: the plain one here and, with TLS, a second
        // one below.
        HttpService http(config, gatePointers);
        const quint16 httpPort = http.listen(QHostAddress::LocalHost, config.httpPort);
        if (httpPort == 0)
            throw ZelError(QStringLiteral("cannot listen on port %1").arg(config.httpPort));
        ports["http"] = httpPort;
        // https is set up only when a certificate path is given; loading either PEM file can throw
        // and stop start-up.
        if (!config.tlsCertificate.isEmpty()) {
            // Listeners made after the set-up speak TLS; the plain one above stays plain.
            http.sslSetup(loadCertificate(config.tlsCertificate), loadKey(config.tlsKey));
            const quint16 httpsPort = http.listen(QHostAddress::LocalHost, config.httpsPort);
            if (httpsPort == 0)
                throw ZelError(QStringLiteral("cannot listen on port %1 for https").arg(config.httpsPort));
            ports["https"] = httpsPort;
        }

        std::unique_ptr<HttpService> mirror;
        if (config.mirror) {
            // The mirror is a separate service built from mirrorConfig(), so it gets its own root
            // and faults and no gates.
            mirror = std::make_unique<HttpService>(config.mirrorConfig(), QList<GateServer *>());
            mirror->setLogTag("mirror ");
            const quint16 mirrorPort = mirror->listen(QHostAddress::LocalHost, config.mirrorPort);
            if (mirrorPort == 0)
                throw ZelError(QStringLiteral("cannot listen on port %1 for the mirror").arg(config.mirrorPort));
            ports["mirror"] = mirrorPort;
        }

        // Created before the handlers are installed, so onSignal never writes to an unset
        // descriptor.
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
            throw ZelError(QStringLiteral("cannot set up signal handling"));
        // On the stack, the notifier lives as long as app.exec() runs.
        QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
            qInfo("stopping");
            QCoreApplication::quit();
        });
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);

        // Written only once every listener is up and signals are handled, so a caller can connect
        // as soon as it reads the line, for example {"gates":{"main":40123},"http":40124}.
        const std::string line = ports.dump() + "\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        // Flushed at once because stdout to a pipe is fully buffered and the caller waits for this
        // line.
        std::fflush(stdout);
        // The ports file is written after the stdout line, so its failure exits with 1 even though
        // the line was already printed.
        if (!options->portsFile.isEmpty() && !writePortsFile(options->portsFile, line))
            throw ZelError(QStringLiteral("cannot write the ports file %1").arg(options->portsFile));
        // With --exit-after 30 the event loop quits after 30 seconds, just as on SIGINT or
        // SIGTERM.
        if (options->exitAfterSeconds > 0)
            QTimer::singleShot(std::chrono::seconds(options->exitAfterSeconds), &app, [] {
                qInfo("stopping: time is up");
                QCoreApplication::quit();
            });
        qInfo("serving %s", qPrintable(config.contentRoot));
        // The status from exec(); quit() from a signal, the timer or the admin stop ends it with
        // 0.
        return app.exec();
    } catch (const ZelError &e) {
        std::fprintf(stderr, "zel-publisher: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const nlohmann::json::exception &e) {
        std::fprintf(stderr, "zel-publisher: config: %s\n", e.what());
        return 1;
    }
}

// zelpack: builds launcher data files from a manifest and inspects existing ones.

#include "Manifest.h"
#include "SkinText.h"
#include "core/FormStream.h"
#include "core/FormText.h"
#include "core/ZelError.h"
#include "shell/DataFile.h"
#include "shell/DataFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdio>
#include <functional>

using namespace zel;

namespace {

// The exit statuses the help text promises.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char *kHelp = R"(usage: zelpack COMMAND [ARGS]

Builds launcher data files from a manifest and inspects existing ones.

commands:
  build MANIFEST.json -o FILE.dat     build a data file
  form IN [-o OUT] [--text|--binary]  convert a form file between binary and text
                                      (binary input gives text, text input gives binary)
  info FILE.dat                       the configuration record as JSON
  skin FILE.dat [-o OUT] [--extract-images DIR]
                                      the skin as a text form; with --extract-images the
                                      images are written to DIR and referenced from the text
  files FILE.dat [--extract DIR]      the embedded files as JSON; --extract writes them out
  verify FILE.dat                     check that record, skin and embedded files all read

exit status: 0 success, 1 failure (the message is on stderr), 2 wrong usage
)";

// Kept apart from ZelError so main can answer it with status 2 and a pointer to --help.
struct UsageError {
    QString message;
};

// Each accessor removes what it takes, so done() can refuse any leftover. positional() takes the
// first remaining argument, so the file must come before the options: "build -o x.dat m.json"
// reads "-o" as the manifest.
class Args {
public:
    explicit Args(QStringList args) : m_args(std::move(args)) {}

    // Only the first occurrence is taken, with the argument after it as the value; a repeated
    // option is left over and done() refuses it.
    QString option(const QString &name)
    {
        const qsizetype i = m_args.indexOf(name);
        if (i < 0)
            return {};
        if (i + 1 >= m_args.size())
            throw UsageError{name + QStringLiteral(" needs a value")};
        const QString value = m_args[i + 1];
        m_args.remove(i, 2);
        return value;
    }

    // Removes every occurrence, so a repeated flag is accepted.
    bool flag(const QString &name) { return m_args.removeAll(name) > 0; }

    QString positional()
    {
        if (m_args.isEmpty())
            throw UsageError{QStringLiteral("a file argument is missing")};
        return m_args.takeFirst();
    }

    void done() const
    {
        if (!m_args.isEmpty())
            throw UsageError{QStringLiteral("unexpected argument ") + m_args.first()};
    }

private:
    QStringList m_args;
};

// An empty path or "-" means stdout; a file is written through QSaveFile and replaced only if the
// whole write commits.
void writeOut(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty() || path == u"-") {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw ZelError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
}

void printJson(const nlohmann::ordered_json &value)
{
    // Indented by 2, non-ASCII kept as UTF-8, and invalid UTF-8 replaced with U+FFFD rather than
    // thrown on.
    const std::string text = value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

TExeInfo readRecord(DataFile &dataFile)
{
    TExeInfo record;
    QString error;
    // DataFile reports through an out-parameter; this turns that into a throw.
    if (!dataFile.ReadRecord(record, &error))
        throw ZelError(error);
    return record;
}

// Where an embedded entry lands below a folder; entries that would leave it are refused.
QString entryDestination(const QDir &root, const EmbeddedFileHeader &header)
{
    // Backslashes become slashes and only the last component of the file name is kept. Path
    // "data\maps" with FileName "a.bin" lands at DIR/data/maps/a.bin, while a path starting with
    // "/", holding ":" or containing a ".." part is refused.
    const QString folder = QString(header.Path).replace(u'\\', u'/');
    const QString name = QFileInfo(QString(header.FileName).replace(u'\\', u'/')).fileName();
    const QStringList parts = folder.split(u'/', Qt::SkipEmptyParts);
    if (folder.startsWith(u'/') || folder.contains(u':') || parts.contains(QStringLiteral(".."))
        || name.isEmpty() || name == u"..")
        throw ZelError(QStringLiteral("embedded entry %1\\%2 would be written outside %3")
                           .arg(header.Path, header.FileName, root.path()));
    return root.filePath(parts.join(u'/') + (parts.isEmpty() ? QString() : QStringLiteral("/")) + name);
}

int build(Args &args)
{
    const QString manifest = args.positional();
    const QString out = args.option(QStringLiteral("-o"));
    args.done();
    if (out.isEmpty())
        throw UsageError{QStringLiteral("build needs -o FILE.dat")};
    writeOut(out, BuildDataFile(LoadManifest(manifest)));
    return 0;
}

int form(Args &args)
{
    const QString in = args.positional();
    const QString out = args.option(QStringLiteral("-o"));
    const bool text = args.flag(QStringLiteral("--text"));
    const bool binary = args.flag(QStringLiteral("--binary"));
    args.done();
    if (text && binary)
        throw UsageError{QStringLiteral("--text and --binary exclude each other")};
    QFile file(in);
    if (!file.open(QIODevice::ReadOnly))
        throw ZelError(QStringLiteral("cannot read %1: %2").arg(in, file.errorString()));
    // Four peeked bytes decide the direction; the file is closed again because ReadFormFile opens
    // it itself.
    const bool inputIsText = IsTextForm(file.peek(4));
    file.close();
    const FormObject tree = ReadFormFile(in);
    // With no flag the form is flipped: binary gives text and text gives binary.
    const bool toText = text || (!binary && !inputIsText);
    writeOut(out, toText ? EncodeTextFormFile(WriteTextForm(tree)) : WriteComponentStream(tree));
    return 0;
}

int info(Args &args)
{
    DataFile dataFile(args.positional());
    args.done();
    nlohmann::ordered_json out = RecordToJson(readRecord(dataFile));
    out["keyVariant"] = dataFile.keyVariant() == CryptoPack::KeyVariant::Utf16 ? "utf16" : "ansi";
    printJson(out);
    return 0;
}

int skin(Args &args)
{
    DataFile dataFile(args.positional());
    const QString out = args.option(QStringLiteral("-o"));
    const QString images = args.option(QStringLiteral("--extract-images"));
    args.done();
    const FormObject tree = dataFile.ReadSkin(dataFile.OpenSkin());
    // Image references are made relative to where the text lands: the output file's folder, or the
    // current directory for stdout.
    const QString textFolder =
        out.isEmpty() || out == u"-" ? QDir::currentPath() : QFileInfo(out).absolutePath();
    writeOut(out, EncodeTextFormFile(SkinToText(tree, images, textFolder)));
    return 0;
}

int files(Args &args)
{
    DataFile dataFile(args.positional());
    const QString extract = args.option(QStringLiteral("--extract"));
    args.done();
    EmbeddedFileReader reader = dataFile.EmbeddedFiles();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    EmbeddedFileHeader header;
    while (reader.next(header)) {
        list.push_back({{"path", header.Path.toStdString()},
                        {"fileName", header.FileName.toStdString()},
                        {"zlib", header.ZLib},
                        {"replace", header.Replace},
                        {"size", header.Size},
                        {"offset", reader.dataOffset()}});
        // Empty entries are listed but no file is written for them.
        if (extract.isEmpty() || header.Size == 0)
            continue;
        const QString target = entryDestination(QDir(extract), header);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly))
            throw ZelError(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
        // The data arrives in pieces and goes straight into the save file; only the commit's
        // result is checked.
        reader.readData([&](QByteArrayView piece) { file.write(piece.data(), piece.size()); });
        if (!file.commit())
            throw ZelError(QStringLiteral("cannot write %1: %2").arg(target, file.errorString()));
    }
    printJson(list);
    return 0;
}

int verify(Args &args)
{
    const QString path = args.positional();
    args.done();
    DataFile dataFile(path);
    // Each part's ZelError is rethrown prefixed with the file path and part name, so the message
    // shows which part failed.
    auto step = [&](const char *part, const std::function<void()> &check) {
        try {
            check();
        } catch (const ZelError &e) {
            throw ZelError(QStringLiteral("%1: %2: %3").arg(path, QLatin1String(part), e.message()));
        }
    };
    TExeInfo record;
    step("record", [&] {
        record = readRecord(dataFile);
        // The skin and extra sizes must be non-negative and, added in 64 bits to avoid overflow,
        // fit within the file size less its fixed tail.
        const qint64 end = QFileInfo(path).size() - DataFile::kTailSize;
        if (record.nSkinSize < 0 || record.nExtraSize < 0
            || qint64(record.nSkinSize) + record.nExtraSize > end)
            throw ZelError(QStringLiteral("nSkinSize %1 and nExtraSize %2 do not fit in the file")
                               .arg(record.nSkinSize)
                               .arg(record.nExtraSize));
    });
    int objects = 0;
    step("skin", [&] {
        // Counts every object in the skin tree, the root included.
        std::function<void(const FormObject &)> count = [&](const FormObject &o) {
            ++objects;
            for (const FormObject &child : o.children)
                count(child);
        };
        count(dataFile.ReadSkin(dataFile.OpenSkin()));
    });
    int entries = 0;
    step("embedded files", [&] {
        EmbeddedFileReader reader = dataFile.EmbeddedFiles();
        EmbeddedFileHeader header;
        while (reader.next(header)) {
            ++entries;
            // Only compressed entries with data are read through; the others are checked through
            // their headers alone.
            if (header.ZLib && header.Size > 0)
                reader.readData([](QByteArrayView) {});
        }
    });
    std::printf("%s: ok (record, skin with %d objects, %d embedded files)\n", qPrintable(path), objects,
                entries);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    // With no arguments the help goes to stderr with status 2; "help" first, or "-h" or "--help"
    // anywhere, prints it on stdout with status 0.
    if (arguments.isEmpty() || arguments.contains(QStringLiteral("--help"))
        || arguments.contains(QStringLiteral("-h")) || arguments.first() == u"help") {
        std::fputs(kHelp, arguments.isEmpty() ? stderr : stdout);
        return arguments.isEmpty() ? kExitUsage : 0;
    }
    const QString command = arguments.takeFirst();
    const std::map<QString, std::function<int(Args &)>> commands = {
        {QStringLiteral("build"), build}, {QStringLiteral("form"), form},
        {QStringLiteral("info"), info},   {QStringLiteral("skin"), skin},
        {QStringLiteral("files"), files}, {QStringLiteral("verify"), verify},
    };
    // A ZelError or JSON exception prints its message and falls through to status 1; only
    // UsageError returns 2.
    try {
        const auto it = commands.find(command);
        if (it == commands.end())
            throw UsageError{QStringLiteral("unknown command ") + command};
        Args args(arguments);
        return it->second(args);
    } catch (const UsageError &e) {
        std::fprintf(stderr, "zelpack: %s\n(see zelpack --help)\n", qPrintable(e.message));
        return kExitUsage;
    } catch (const ZelError &e) {
        std::fprintf(stderr, "zelpack: %s\n", qPrintable(e.message()));
    } catch (const nlohmann::json::exception &e) {
        std::fprintf(stderr, "zelpack: manifest: %s\n", e.what());
    }
    return kExitFailure;
}

/*
 * Turns a JSON manifest into the DataFileContent that the data file writer packs. Each top-level
 * key is dispatched to a reader that fills one part: the record, the skin form turned into a
 * binary component stream, extra bytes, the trailer, the key variant or the embedded files. Any
 * unknown key or badly typed value throws ZelError naming it. Keys are handled in document order
 * through ordered_json, so a later "extraHex" or "extraFile" replaces an earlier one. RecordToJson
 * goes the other way, naming every field from the same TExeInfoFields table.
 */
#include "Manifest.h"

#include "SkinText.h"
#include "core/FormStream.h"
#include "core/ZelError.h"
#include "core/Zlib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zel {

namespace {

using json = nlohmann::ordered_json;

// The key is passed in only so the error can name it.
QString str(const json &value, const QString &key)
{
    if (!value.is_string())
        throw ZelError(QStringLiteral("manifest: %1 must be a string").arg(key));
    return QString::fromStdString(value.get<std::string>());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ZelError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

// fromHex skips characters that are not hex, so the result is encoded back and compared with the
// lowercased input without spaces: "0a 1B" passes as two bytes, while "0g" and the odd-length
// "abc" are refused.
QByteArray hexBytes(const json &value, const QString &key)
{
    const QString text = str(value, key);
    const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
    if (bytes.toHex() != text.toLatin1().toLower().replace(' ', ""))
        throw ZelError(QStringLiteral("manifest: %1 is not hexadecimal").arg(key));
    return bytes;
}

// Each key is looked up by name in the TExeInfoFields table, whose entries point to either a text
// or an integer member; fields the manifest leaves out keep TExeInfo's defaults.
TExeInfo readRecord(const json &object)
{
    if (!object.is_object())
        throw ZelError(QStringLiteral("manifest: record must be an object"));
    TExeInfo record;
    const auto fields = TExeInfoFields();
    for (const auto &item : object.items()) {
        const std::string key = item.key();
        const auto &value = item.value();
        const QString name = QString::fromStdString(key);
        const auto field =
            std::find_if(fields.begin(), fields.end(), [&](const TExeInfoField &f) { return key == f.name; });
        if (field == fields.end())
            throw ZelError(QStringLiteral("manifest: unknown record field %1").arg(name));
        // The two size fields are refused because the writer fills them in from the skin and extra
        // parts.
        if (field->integer == &TExeInfo::nSkinSize || field->integer == &TExeInfo::nExtraSize)
            throw ZelError(QStringLiteral("manifest: %1 is computed from the parts of the file").arg(name));
        if (field->text) {
            record.*field->text = str(value, name);
        } else {
            // The range is checked on a 64-bit value before narrowing, so 2147483648 is refused
            // rather than wrapped.
            if (!value.is_number_integer() || value.get<qint64>() < INT32_MIN
                || value.get<qint64>() > INT32_MAX)
                throw ZelError(QStringLiteral("manifest: %1 must be a 32-bit integer").arg(name));
            record.*field->integer = value.get<qint32>();
        }
    }
    // Called only for its throw; the bytes it returns are discarded.
    record.ToRecord(); // fails early on a text that does not fit
    return record;
}

} // namespace

DataFileContent LoadManifest(const QString &manifestPath)
{
    const QDir base = QFileInfo(manifestPath).absoluteDir();
    json manifest;
    try {
        // Parse errors become a ZelError carrying the manifest path.
        manifest = json::parse(readFile(manifestPath).toStdString());
    } catch (const json::exception &e) {
        throw ZelError(QStringLiteral("manifest %1: %2").arg(manifestPath, QString::fromUtf8(e.what())));
    }
    if (!manifest.is_object())
        throw ZelError(QStringLiteral("manifest: the document must be an object"));

    DataFileContent content;
    for (const auto &[key, value] : manifest.items()) {
        const QString name = QString::fromStdString(key);
        if (key == "record") {
            content.record = readRecord(value);
        } else if (key == "skin") {
            // Any form file is accepted and re-encoded as a binary component stream.
            content.skin = WriteComponentStream(ReadFormFile(base.filePath(str(value, name))));
        } else if (key == "extraHex") {
            content.extra = hexBytes(value, name);
        } else if (key == "extraFile") {
            content.extra = readFile(base.filePath(str(value, name)));
        } else if (key == "trailerHex") {
            content.trailer = hexBytes(value, name);
            // An empty trailer passes; nine bytes or more are refused.
            if (content.trailer.size() > 8)
                throw ZelError(QStringLiteral("manifest: trailerHex holds at most 8 bytes"));
        } else if (key == "keyVariant") {
            const QString variant = str(value, name);
            if (variant == u"ansi")
                content.keyVariant = CryptoPack::KeyVariant::Ansi;
            else if (variant == u"utf16")
                content.keyVariant = CryptoPack::KeyVariant::Utf16;
            else
                throw ZelError(QStringLiteral("manifest: keyVariant is \"ansi\" or \"utf16\""));
        } else if (key == "files") {
            if (!value.is_array())
                throw ZelError(QStringLiteral("manifest: files must be an array"));
            for (const json &item : value) {
                // "file" is checked before item["file"], because operator[] on a const json must
                // not be given a missing key.
                if (!item.is_object() || !item.contains("file"))
                    throw ZelError(QStringLiteral("manifest: each of files needs \"file\""));
                EmbeddedFileEntry entry;
                const QString source = base.filePath(str(item["file"], QStringLiteral("file")));
                entry.header.Path =
                    item.contains("path") ? str(item["path"], QStringLiteral("path")) : QString();
                // Without "fileName", the last path component of the source file is used.
                entry.header.FileName = item.contains("fileName")
                                            ? str(item["fileName"], QStringLiteral("fileName"))
                                            : QFileInfo(source).fileName();
                // A "zlib" or "replace" that is present but not a boolean throws a JSON type
                // error, which the caller reports as a manifest error.
                entry.header.ZLib = item.value("zlib", false);
                entry.header.Replace = item.value("replace", false);
                const QByteArray data = readFile(source);
                entry.data = entry.header.ZLib ? ZlibCompress(data) : data;
                // Called only for its throw, before the entry is added.
                entry.header.ToBytes(); // fails early on a path that does not fit
                content.files.append(entry);
            }
        } else {
            throw ZelError(QStringLiteral("manifest: unknown key %1").arg(name));
        }
    }
    return content;
}

// ordered_json keeps the keys in the table's order, which makes "info" output stable.
nlohmann::ordered_json RecordToJson(const TExeInfo &record)
{
    json out;
    for (const TExeInfoField &f : TExeInfoFields()) {
        if (f.text)
            out[f.name] = (record.*f.text).toStdString();
        else
            out[f.name] = record.*f.integer;
    }
    return out;
}

} // namespace zel

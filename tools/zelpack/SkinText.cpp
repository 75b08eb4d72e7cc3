/*
 * Converts skin forms between files and FormObject trees. ReadFormFile reads a binary form by
 * extracting its component stream, and a text form through a parser whose resolver loads each
 * image reference from a file beside the form and wraps it in the payload layout SkinImageLayout
 * picks for the owner's class and property. SkinToText does the reverse: with an image folder,
 * each binary property that decodes to a known image format and re-encodes to the very same bytes
 * is saved as a file, and the text refers to it by a path relative to the text folder.
 */
#include "SkinText.h"

#include "core/FormStream.h"
#include "core/FormText.h"
#include "core/GraphicPayload.h"
#include "core/ZelError.h"
#include "shell/SkinImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

namespace zel {

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ZelError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

} // namespace

FormObject ReadFormFile(const QString &path)
{
    const QByteArray bytes = readFile(path);
    // A binary form may come in one of several containers; ExtractTpf0 finds the component stream
    // inside.
    if (!IsTextForm(bytes))
        return ReadComponentStream(ExtractTpf0(bytes));
    const QDir base = QFileInfo(path).absoluteDir();
    const BinaryReferenceResolver resolver = [&](const FormObject &owner, const QString &property,
                                                 const QString &reference) {
        // The reference is relative to the form file's own folder, matching the paths SkinToText
        // writes relative to textFolder.
        const QByteArray image = readFile(base.filePath(reference));
        return EncodeGraphicPayload(SkinImageLayout(owner.className, property), image);
    };
    return ParseTextForm(DecodeTextFormFile(bytes), resolver);
}

QString SkinToText(const FormObject &skin, const QString &imageFolder, const QString &textFolder)
{
    // Without an image folder every property goes to WriteTextForm unchanged.
    if (imageFolder.isEmpty())
        return WriteTextForm(skin);
    if (!QDir().mkpath(imageFolder))
        throw ZelError(QStringLiteral("cannot create %1").arg(imageFolder));
    const QDir images(imageFolder);
    // With no text folder, references are made relative to the current directory.
    const QDir text(textFolder.isEmpty() ? QDir::currentPath() : textFolder);
    QSet<QString> used;
    const BinaryReferenceWriter writer = [&](const FormObject &owner, const QString &property,
                                             const QByteArray &data) -> std::optional<QString> {
        const auto payload = DecodeGraphicPayload(data);
        // Returning nullopt leaves the property to WriteTextForm's own handling.
        if (!payload || payload->format == ImageFormat::Unknown)
            return std::nullopt;
        // Only where reading the reference back gives the very same bytes.
        try {
            // An encode that throws is treated like a mismatch.
            if (EncodeGraphicPayload(SkinImageLayout(owner.className, property), payload->file) != data)
                return std::nullopt;
        } catch (const ZelError &) {
            return std::nullopt;
        }
        // The name comes from the object's name, or its class when it has none, and the property
        // without ".Data" and with dots made underscores: Image1 and "Picture.Data" give
        // Image1_Picture.png.
        const QString stem = (owner.name.isEmpty() ? owner.className : owner.name) + u'_'
                             + QString(property).remove(QStringLiteral(".Data")).replace(u'.', u'_');
        QString name = stem + u'.' + ImageFormatExtension(payload->format);
        // Names are compared lowercased, so two images never share a file on a case-insensitive
        // file system; the second Image1_Picture.png becomes Image1_Picture_2.png.
        for (int n = 2; used.contains(name.toLower()); ++n)
            name = QStringLiteral("%1_%2.%3").arg(stem).arg(n).arg(ImageFormatExtension(payload->format));
        used.insert(name.toLower());
        QSaveFile file(images.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(payload->file) != payload->file.size()
            || !file.commit())
            throw ZelError(
                QStringLiteral("cannot write %1: %2").arg(images.filePath(name), file.errorString()));
        return text.relativeFilePath(images.filePath(name));
    };
    return WriteTextForm(skin, writer);
}

} // namespace zel

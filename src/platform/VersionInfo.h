#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace zel {

// Version resources. Windows executables carry them as the RT_VERSION resource; our ELF
// binaries carry the same VS_VERSIONINFO block in a section named ".zelversion".

// The string value Name of the first translation of the file's version block; empty when the
// file is missing, is neither PE nor ELF, has no version block or no such value. Never throws.
QString ReadVersionString(const QString &path, const QString &name);
QString GetFileDescription(const QString &path); // "FileDescription"
QString GetFileVersionText(const QString &path); // "FileVersion"

// The same over a file's bytes (PE or ELF).
QString VersionStringFromImage(QByteArrayView image, const QString &name);
// The string value from a bare VS_VERSIONINFO block.
QString VersionStringFromBlock(QByteArrayView block, const QString &name);

// A VS_VERSIONINFO block with one string table for the translation, the fixed file version
// given as four numbers, and the strings in order.
QByteArray BuildVersionInfo(const QList<QPair<QString, QString>> &strings, const quint16 fileVersion[4],
                            quint16 language = 0x0804, quint16 codePage = 0x04B0);

// Name of the ELF section that carries the block.
inline constexpr const char kVersionSectionName[] = ".zelversion";

} // namespace zel

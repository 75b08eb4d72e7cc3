#pragma once

#include "core/CryptoPack.h"
#include "core/TExeInfo.h"
#include "shell/EmbeddedFiles.h"

#include <QList>

namespace zel {

struct EmbeddedFileEntry {
    EmbeddedFileHeader header; // Size is set from data
    QByteArray data;           // as stored: already a zlib stream when header.ZLib is set
};

struct DataFileContent {
    TExeInfo record; // nSkinSize and nExtraSize are set from the parts
    QByteArray skin; // a bare "TPF0" component stream; empty for a file without skin
    QByteArray extra;
    QList<EmbeddedFileEntry> files;
    QByteArray trailer; // the last 8 bytes; zeros when empty
    CryptoPack::KeyVariant keyVariant = CryptoPack::KeyVariant::Ansi;
};

// Lays out, compresses and enciphers a data file as the launcher reads it. Throws ZelError for
// fields that do not fit.
QByteArray BuildDataFile(const DataFileContent &content);

} // namespace zel

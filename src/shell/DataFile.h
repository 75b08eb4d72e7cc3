#pragma once

#include "core/CryptoPack.h"
#include "core/FormTree.h"
#include "core/TExeInfo.h"
#include "shell/EmbeddedFiles.h"

#include <QIODevice>

#include <memory>
#include <optional>

namespace zel {

// The data file of an executable: every "exe" of the path becomes "dat" (Windows names such
// as launcher.exe). An executable whose file name holds no "exe" gets ".dat" appended.
QString DataFileName(const QString &exePath);

// Reader of a launcher data file: the skin stream at the start, the E bytes, the embedded
// files section, the configuration block (1712 bytes) and 8 trailing bytes.
class DataFile {
public:
    static const QString kInnerPassPhrase;
    static const QString kOuterPassPhrase;
    static const QString kSkinPassPhrase;
    static constexpr qint64 kTailSize = 1720; // configuration block + 8 trailing bytes
    static constexpr qint64 kBlockSize = 1712;
    // A skin that inflates past this is refused rather than exhausting memory.
    static constexpr qint64 kMaxSkinSize = 256 * 1024 * 1024;

    explicit DataFile(const QString &path);
    // A data file already in memory; name stands for it in messages.
    static DataFile FromBytes(const QByteArray &bytes, const QString &name = QStringLiteral("(memory)"));
    const QString &path() const { return m_path; }

    // The quiet record reader. On failure returns false, leaves info as it was, and says why:
    // the caller then asks the application to terminate.
    bool ReadRecord(TExeInfo &info, QString *error = nullptr);
    // The same, with the log lines of the controller's one read.
    bool LoadExeInfo(TExeInfo &info, const QString &exePath, QString *error = nullptr);

    // The skin opener: the first nSkinSize bytes, or the whole file when nSkinSize is 0 or
    // less. Throws ZelError when the file or its record cannot be read, or when nSkinSize
    // reaches into the configuration block or past the file's end.
    QByteArray OpenSkin();
    // Decipher, inflate and read a skin stream into an object tree. Throws ZelError.
    FormObject ReadSkin(QByteArrayView skin);
    // The same for a skin that may be damaged: what could be inflated and read before the
    // damage, with the reason in error. Throws ZelError only when the record cannot be read.
    FormObject ReadSkinPartial(QByteArrayView skin, QString *error);

    // The embedded files section. Throws ZelError when the record cannot be read or the
    // section's bounds lie outside the file.
    EmbeddedFileReader EmbeddedFiles();
    qint64 EmbeddedSectionStart();

    // Which key derivation the publisher's tooling used; known after a successful record read.
    std::optional<CryptoPack::KeyVariant> keyVariant() const { return m_variant; }

private:
    TExeInfo requireRecord();
    // The variant whose record is plausible, with that record deciphered.
    CryptoPack::KeyVariant detectVariant(QIODevice &device, qint64 size, const QByteArray &block,
                                         QByteArray *record);
    // The file, or a buffer over the bytes, open for reading; nullptr with the reason on failure.
    std::unique_ptr<QIODevice> openDevice(QString *error) const;
    std::unique_ptr<QIODevice> requireDevice() const;

    QString m_path;
    std::optional<QByteArray> m_bytes;
    std::optional<CryptoPack::KeyVariant> m_variant;
    // The last configuration block read and its record: the skin and the embedded files each
    // need the record again, and deciphering it costs more than reading the block.
    QByteArray m_recordBlock;
    TExeInfo m_record;
};

} // namespace zel

#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace zel {

// An INI file read and written the way the Windows profile functions do for the launcher:
// sections and keys matched without regard to case, values trimmed and stripped of enclosing
// quotes, the file in the ANSI code page. Writes change only the lines they must; everything
// else (comments, order, spacing, line ends) stays byte for byte.
//
// A fresh file gets each section as "[name]" CR LF followed by its "key=value" CR LF lines,
// sections in the order of their first write, no blank lines between them.
class ProfileFile {
public:
    // Reads the file; a missing or unreadable file is an empty profile.
    explicit ProfileFile(const QString &path);

    // A profile over given bytes, as if read from path.
    static ProfileFile FromBytes(const QString &path, const QByteArray &content);

    const QString &path() const { return m_path; }
    bool existed() const { return m_existed; }
    bool hasSection(const QString &section) const { return findSection(section) >= 0; }

    QString readString(const QString &section, const QString &key, const QString &defaultValue = {}) const;
    // Decimal, "$" or "0x" hexadecimal, with an optional sign; anything else gives the default.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;
    // Any integer other than 0 is true.
    bool readBool(const QString &section, const QString &key, bool defaultValue) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);

    // Writes through a temporary file and a rename, making missing folders first; false when
    // that fails, with the path and the reason in the log.
    bool save() const;
    QByteArray bytes() const;

private:
    // A line is a span of m_bytes; a changed line's new bytes go to the end of m_bytes, so
    // reading a file takes one allocation per line at most (its decoded text).
    struct Line {
        enum class Kind { Blank, Comment, Section, Entry, Other };
        qsizetype rawAt = 0; // line end included
        qsizetype rawSize = 0;
        Kind kind = Kind::Other;
        QString text; // a section's or entry's decoded line
        qsizetype nameAt = 0, nameSize = 0, valueAt = 0, valueSize = 0; // trimmed, into text
        QStringView name() const { return QStringView(text).sliced(nameAt, nameSize); }
        QStringView value() const { return QStringView(text).sliced(valueAt, valueSize); }
    };
    ProfileFile() = default;
    void parse(const QByteArray &content);
    QByteArrayView rawOf(const Line &line) const { return QByteArrayView(m_bytes).sliced(line.rawAt, line.rawSize); }
    Line lineOver(qsizetype rawAt, qsizetype rawSize) const;
    Line appendLine(const QByteArray &raw);
    qsizetype findSection(QStringView section) const;
    qsizetype sectionEnd(qsizetype sectionLine) const;
    qsizetype findKey(QStringView section, QStringView key) const;
    void ensureLineEnd();

    QString m_path;
    bool m_existed = false;
    QByteArray m_bytes;
    QList<Line> m_lines;
};

} // namespace zel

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

    // Writes through a temporary file and a rename; false when that fails (the directory must
    // exist, as with the profile functions).
    bool save() const;
    QByteArray bytes() const;

private:
    struct Line {
        enum class Kind { Blank, Comment, Section, Entry, Other };
        QByteArray raw; // as in the file, line end included
        Kind kind = Kind::Other;
        QString name;  // section name or key, trimmed
        QString value; // entry value, trimmed
    };
    ProfileFile() = default;
    void parse(const QByteArray &content);
    static Line parseLine(const QByteArray &raw);
    qsizetype findSection(const QString &section) const;
    qsizetype sectionEnd(qsizetype sectionLine) const;
    qsizetype findKey(const QString &section, const QString &key) const;
    void ensureLineEnd();

    QString m_path;
    bool m_existed = false;
    QList<Line> m_lines;
};

} // namespace zel

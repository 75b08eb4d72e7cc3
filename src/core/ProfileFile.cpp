/*
 * Holds an INI file as its original bytes plus a list of Line records. Each Line is a span of
 * those bytes with its kind and, for sections and entries, its decoded text and name/value
 * offsets. Lookups scan the list in order: the first section with a matching name wins, then the
 * first matching key before the next section header. Writes append new bytes to the end of m_bytes
 * and repoint or insert Line records; bytes() and save() emit only the spans the list holds, in
 * list order.
 */
#include "core/ProfileFile.h"

#include "core/Log.h"
#include "core/StrToInt.h"
#include "platform/AnsiCodec.h"
#include "platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace zel {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

ProfileFile::ProfileFile(const QString &path) : m_path(path)
{
    QFile file(ToNativePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_existed = true;
    parse(file.readAll());
}

ProfileFile ProfileFile::FromBytes(const QString &path, const QByteArray &content)
{
    ProfileFile profile;
    profile.m_path = path;
    profile.m_existed = true;
    profile.parse(content);
    return profile;
}

void ProfileFile::parse(const QByteArray &content)
{
    m_bytes = content;
    m_lines.reserve(m_bytes.count('\n') + 1);
    qsizetype start = 0;
    while (start < m_bytes.size()) {
        qsizetype end = m_bytes.indexOf('\n', start);
        // Each line keeps its own terminator. For example, "a\r\nb" gives spans [0,3) and [3,4),
        // and the last span has no line end.
        end = end < 0 ? m_bytes.size() : end + 1;
        m_lines.append(lineOver(start, end - start));
        start = end;
    }
}

ProfileFile::Line ProfileFile::lineOver(qsizetype rawAt, qsizetype rawSize) const
{
    Line line;
    line.rawAt = rawAt;
    line.rawSize = rawSize;
    QByteArrayView body = QByteArrayView(m_bytes).sliced(rawAt, rawSize);
    // Both CR and LF are stripped, so CR LF files and bare LF files classify the same way.
    while (!body.isEmpty() && (body.back() == '\n' || body.back() == '\r'))
        body.chop(1);
    QString text = AnsiCodec::toUnicode(body);
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.isEmpty()) {
        line.kind = Line::Kind::Blank;
        return line;
    }
    QStringView name;
    QStringView value;
    if (trimmed.front() == u';') {
        line.kind = Line::Kind::Comment;
        return line;
    } else if (const qsizetype close = trimmed.indexOf(u']'); trimmed.front() == u'[' && close > 0) {
        line.kind = Line::Kind::Section;
        name = trimmed.sliced(1, close - 1).trimmed();
    } else if (const qsizetype eq = trimmed.indexOf(u'='); eq >= 0) {
        line.kind = Line::Kind::Entry;
        name = trimmed.first(eq).trimmed();
        value = trimmed.sliced(eq + 1).trimmed();
    } else {
        // Lines that are not blank, comment, section or entry keep no decoded text; they are only
        // carried through to the output.
        return line;
    }
    // Name and value are kept as offsets into text, which stay valid when text is moved into the
    // Line. An empty part gets offset 0 because its data pointer need not point into text.
    const auto offsetOf = [&](QStringView part) {
        return part.isEmpty() ? 0 : part.data() - text.constData();
    };
    line.nameAt = offsetOf(name);
    line.nameSize = name.size();
    line.valueAt = offsetOf(value);
    line.valueSize = value.size();
    line.text = std::move(text);
    return line;
}

ProfileFile::Line ProfileFile::appendLine(const QByteArray &raw)
{
    const qsizetype at = m_bytes.size();
    // The line's new bytes go after everything else. A span this line replaces stays in m_bytes
    // but no Line refers to it any more.
    m_bytes += raw;
    return lineOver(at, raw.size());
}

qsizetype ProfileFile::findSection(QStringView section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Line::Kind::Section && sameName(m_lines[i].name(), section))
            return i;
    return -1;
}

qsizetype ProfileFile::sectionEnd(qsizetype sectionLine) const
{
    qsizetype i = sectionLine + 1;
    // Returns the index of the next section header, or the line count when this section is the
    // last.
    while (i < m_lines.size() && m_lines[i].kind != Line::Kind::Section)
        ++i;
    return i;
}

qsizetype ProfileFile::findKey(QStringView section, QStringView key) const
{
    const qsizetype s = findSection(section);
    if (s < 0)
        return -1;
    const qsizetype end = sectionEnd(s);
    for (qsizetype i = s + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Kind::Entry && sameName(m_lines[i].name(), key))
            return i;
    return -1;
}

QString ProfileFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const qsizetype i = findKey(section, key);
    if (i < 0)
        return defaultValue;
    QStringView value = m_lines[i].value();
    // Quotes are removed only when the value has at least two characters and ends with the same
    // quote it starts with. So 'abc' becomes abc, while "abc' and a lone quote stay as they are.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        value = value.sliced(1, value.size() - 2);
    return value.toString();
}

int ProfileFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    // A missing key yields an empty string, which StrToInt rejects, so the default comes back.
    return StrToInt(readString(section, key)).value_or(defaultValue);
}

bool ProfileFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void ProfileFile::ensureLineEnd()
{
    if (m_lines.isEmpty() || rawOf(m_lines.back()).endsWith('\n'))
        return;
    Line &last = m_lines.back();
    // writeString appends the new entry's bytes before calling this, so the last line's span may
    // no longer end at the end of m_bytes. In that case it is copied to the end, so the CR LF
    // added next extends the same span.
    if (last.rawAt + last.rawSize != m_bytes.size()) {
        const QByteArray raw = rawOf(last).toByteArray();
        last.rawAt = m_bytes.size();
        m_bytes += raw;
    }
    m_bytes += kLineEnd;
    last.rawSize += kLineEnd.size();
}

void ProfileFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (const qsizetype i = findKey(section, key); i >= 0) {
        const Line &line = m_lines[i];
        const QByteArrayView raw = rawOf(line);
        qsizetype body = raw.size();
        while (body > 0 && (raw[body - 1] == '\n' || raw[body - 1] == '\r'))
            --body;
        // The line is rebuilt as name=value, using the stored spelling of the name and keeping the
        // original line end. Leading spaces and spacing around '=' are lost: "  Key = x\r\n"
        // becomes "Key=new\r\n".
        QByteArray changed = AnsiCodec::fromUnicode(line.name().toString() + u'=' + value);
        changed += raw.sliced(body);
        m_lines[i] = appendLine(changed);
        return;
    }
    const Line entry = appendLine(AnsiCodec::fromUnicode(key + u'=' + value) + kLineEnd);
    if (const qsizetype s = findSection(section); s >= 0) {
        // After the section's last line that is not blank.
        qsizetype at = sectionEnd(s);
        // Stepping back over trailing blank lines keeps them after the new entry, where they still
        // separate this section from the next.
        while (at > s + 1 && m_lines[at - 1].kind == Line::Kind::Blank)
            --at;
        // When the entry lands after the file's last line, that line may lack a line end;
        // ensureLineEnd adds one so the two lines do not run together.
        if (at == m_lines.size())
            ensureLineEnd();
        m_lines.insert(at, entry);
        return;
    }
    ensureLineEnd();
    // If the section does not exist, a header and then the entry are appended at the end of the
    // file.
    m_lines.append(appendLine(AnsiCodec::fromUnicode(u'[' + section + u']') + kLineEnd));
    m_lines.append(entry);
}

void ProfileFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void ProfileFile::writeBool(const QString &section, const QString &key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QByteArray ProfileFile::bytes() const
{
    QByteArray out;
    out.reserve(m_bytes.size());
    // Only spans listed in m_lines are emitted, so the old bytes of replaced lines are dropped.
    for (const Line &line : m_lines)
        out += rawOf(line);
    return out;
}

bool ProfileFile::save() const
{
    const QString native = ToNativePath(m_path);
    const QString folder = QFileInfo(native).absolutePath();
    if (!QDir().mkpath(folder)) {
        WriteLog(QStringLiteral("写入配置文件失败 %1: 无法创建目录 %2").arg(m_path, folder));
        return false;
    }
    QSaveFile file(native);
    const QByteArray content = bytes();
    // QSaveFile writes to a temporary file, and commit renames it over the target, so a failed
    // save leaves the old file intact. A short write also counts as a failure.
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return true;
    WriteLog(QStringLiteral("写入配置文件失败 %1: %2").arg(m_path, file.errorString()));
    return false;
}

} // namespace zel

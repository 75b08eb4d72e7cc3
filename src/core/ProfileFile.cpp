#include "core/ProfileFile.h"

#include "core/StrToInt.h"
#include "platform/AnsiCodec.h"
#include "platform/NativePath.h"

#include <QFile>
#include <QSaveFile>

namespace zel {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

bool sameName(const QString &a, const QString &b)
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
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        end = end < 0 ? content.size() : end + 1;
        m_lines.append(parseLine(content.mid(start, end - start)));
        start = end;
    }
}

ProfileFile::Line ProfileFile::parseLine(const QByteArray &raw)
{
    Line line;
    line.raw = raw;
    QByteArray body = raw;
    while (body.endsWith('\n') || body.endsWith('\r'))
        body.chop(1);
    const QString text = AnsiCodec::toUnicode(body).trimmed();
    if (text.isEmpty()) {
        line.kind = Line::Kind::Blank;
    } else if (text.startsWith(u';')) {
        line.kind = Line::Kind::Comment;
    } else if (text.startsWith(u'[') && text.indexOf(u']') > 0) {
        line.kind = Line::Kind::Section;
        line.name = text.mid(1, text.indexOf(u']') - 1).trimmed();
    } else if (const qsizetype eq = text.indexOf(u'='); eq >= 0) {
        line.kind = Line::Kind::Entry;
        line.name = text.left(eq).trimmed();
        line.value = text.mid(eq + 1).trimmed();
    }
    return line;
}

qsizetype ProfileFile::findSection(const QString &section) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == Line::Kind::Section && sameName(m_lines[i].name, section))
            return i;
    return -1;
}

qsizetype ProfileFile::sectionEnd(qsizetype sectionLine) const
{
    qsizetype i = sectionLine + 1;
    while (i < m_lines.size() && m_lines[i].kind != Line::Kind::Section)
        ++i;
    return i;
}

qsizetype ProfileFile::findKey(const QString &section, const QString &key) const
{
    const qsizetype s = findSection(section);
    if (s < 0)
        return -1;
    const qsizetype end = sectionEnd(s);
    for (qsizetype i = s + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Kind::Entry && sameName(m_lines[i].name, key))
            return i;
    return -1;
}

QString ProfileFile::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const qsizetype i = findKey(section, key);
    if (i < 0)
        return defaultValue;
    QString value = m_lines[i].value;
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

int ProfileFile::readInteger(const QString &section, const QString &key, int defaultValue) const
{
    return StrToInt(readString(section, key)).value_or(defaultValue);
}

bool ProfileFile::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void ProfileFile::ensureLineEnd()
{
    if (!m_lines.isEmpty() && !m_lines.back().raw.endsWith('\n'))
        m_lines.back().raw += kLineEnd;
}

void ProfileFile::writeString(const QString &section, const QString &key, const QString &value)
{
    if (const qsizetype i = findKey(section, key); i >= 0) {
        Line &line = m_lines[i];
        QByteArray lineEnd;
        for (qsizetype n = line.raw.size(); n > 0 && (line.raw[n - 1] == '\n' || line.raw[n - 1] == '\r');
             --n)
            lineEnd.prepend(line.raw[n - 1]);
        m_lines[i] = parseLine(AnsiCodec::fromUnicode(line.name + u'=' + value) + lineEnd);
        return;
    }
    const Line entry = parseLine(AnsiCodec::fromUnicode(key + u'=' + value) + kLineEnd);
    if (const qsizetype s = findSection(section); s >= 0) {
        // After the section's last line that is not blank.
        qsizetype at = sectionEnd(s);
        while (at > s + 1 && m_lines[at - 1].kind == Line::Kind::Blank)
            --at;
        if (at == m_lines.size())
            ensureLineEnd();
        m_lines.insert(at, entry);
        return;
    }
    ensureLineEnd();
    m_lines.append(parseLine(AnsiCodec::fromUnicode(u'[' + section + u']') + kLineEnd));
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
    for (const Line &line : m_lines)
        out += line.raw;
    return out;
}

bool ProfileFile::save() const
{
    QSaveFile file(ToNativePath(m_path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray content = bytes();
    return file.write(content) == content.size() && file.commit();
}

} // namespace zel

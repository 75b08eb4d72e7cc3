/*
 * Finds a VS_VERSIONINFO block inside an executable image, reads one string value from it, and
 * builds such a block from scratch. ReadVersionString maps the file and passes the bytes to
 * VersionStringFromImage. That function takes the PE path when the image begins with "MZ" and the
 * ELF path otherwise. Either path yields a view into the image, which VersionStringFromBlock walks
 * as a tree of nodes. Reads at offsets taken from the image go through Image and the saturating
 * plus/times helpers, so a bad header gives an empty result instead of a read out of range.
 * BuildVersionInfo writes nodes through BlockWriter in the layout parseBlock reads.
 */
#include "platform/VersionInfo.h"

#include "platform/NativePath.h"

#include <QFile>
#include <QtEndian>
#include <QtNumeric>

#include <limits>
#include <optional>

namespace zel {

namespace {

// Header fields are untrusted: offsets built from them are unsigned and saturate instead of
// wrapping, so a sum that overflows lies past any image and reads as nothing.
quint64 plus(quint64 a, quint64 b)
{
    quint64 sum;
    return qAddOverflow(a, b, &sum) ? std::numeric_limits<quint64>::max() : sum;
}

// Same saturation for products: an index times a record size can only climb toward the maximum,
// where has() then refuses the read.
quint64 times(quint64 a, quint64 b)
{
    quint64 product;
    return qMulOverflow(a, b, &product) ? std::numeric_limits<quint64>::max() : product;
}

// Bounds-checked little-endian reads over a file image.
class Image {
public:
    // Holds a view only: the bytes must stay alive while the Image is used, which is why
    // ReadVersionString unmaps only after parsing.
    explicit Image(QByteArrayView data) : m_data(data) {}
    bool has(quint64 offset, quint64 count) const
    {
        const quint64 size = quint64(m_data.size());
        // Written as count <= size - offset so the check itself cannot overflow. For example,
        // offset = size with count = 0 is an accepted empty range, while offset = max with count =
        // 4 fails the first test.
        return offset <= size && count <= size - offset;
    }
    template <typename T> std::optional<T> at(quint64 offset) const
    {
        if (!has(offset, sizeof(T)))
            return std::nullopt;
        // Any byte of T outside the view gives nullopt, so a caller sees a truncated field and a
        // missing one alike.
        return qFromLittleEndian<T>(m_data.data() + offset);
    }
    // Only for a range has() accepted.
    QByteArrayView slice(quint64 offset, quint64 count) const
    {
        // The qsizetype casts are in range only because has() already bounded offset + count by
        // the view size.
        return m_data.sliced(qsizetype(offset), qsizetype(count));
    }

private:
    QByteArrayView m_data;
};

qint64 align4(qint64 n)
{
    // Rounds up to a multiple of 4: 6 → 8, 8 → 8, 13 → 16.
    return (n + 3) & ~qint64(3);
}

// value and children are views into the bytes given to parseBlock; valueLength is the raw header
// count, whose unit depends on type (1 means text).
struct Block {
    QString key;
    quint16 valueLength = 0;
    quint16 type = 0;
    QByteArrayView value;
    QByteArrayView children;
};

// One node of a version block: length, value length, type, key, padding, value, children.
std::optional<Block> parseBlock(QByteArrayView data)
{
    Image image(data);
    const auto length = image.at<quint16>(0);
    const auto valueLength = image.at<quint16>(2);
    const auto type = image.at<quint16>(4);
    // The node length must cover at least the 6-byte header and fit inside data; a length of 0x40
    // over 0x30 bytes fails here.
    if (!length || !valueLength || !type || *length < 6 || *length > data.size())
        return std::nullopt;
    Block block;
    block.valueLength = *valueLength;
    block.type = *type;
    qint64 pos = 6;
    for (;;) {
        const auto c = image.at<quint16>(pos);
        // Each key unit must lie inside both data and the node's own length, so a key with no
        // terminating zero fails the whole node.
        if (!c || pos + 2 > *length)
            return std::nullopt;
        pos += 2;
        if (*c == 0)
            break;
        block.key += QChar(char16_t(*c));
    }
    // The value starts at the next 4-byte boundary after the key's terminator.
    pos = align4(pos);
    // Text values count 16-bit units, binary ones bytes.
    // Some writers count text values in bytes: never read past the node.
    if (pos > *length)
        return std::nullopt;
    // Example: type 1 with valueLength 5 asks for 10 bytes; if only 6 remain in the node, the
    // value is clipped to 6.
    const qint64 valueBytes =
        std::min<qint64>(block.type == 1 ? qint64(*valueLength) * 2 : *valueLength, *length - pos);
    block.value = data.sliced(pos, valueBytes);
    pos = align4(pos + valueBytes);
    // Whatever follows the padded value up to the node length is the children; a node that ends
    // with its value gets an empty view.
    block.children = pos < *length ? data.sliced(pos, *length - pos) : QByteArrayView();
    return block;
}

// Walks sibling nodes laid back to back, each starting on a 4-byte boundary. It stops at the first
// node that fails to parse or when fewer than 6 bytes remain. A first node of length 0x22 puts the
// next one at 0x24.
QList<Block> children(QByteArrayView data)
{
    QList<Block> list;
    qint64 pos = 0;
    while (pos + 6 <= data.size()) {
        const auto block = parseBlock(data.sliced(pos));
        if (!block)
            break;
        list.append(*block);
        // parseBlock accepted a length of at least 6 within data, so this read is in range and pos
        // grows by at least 8 each pass.
        pos = align4(pos + qFromLittleEndian<quint16>(data.data() + pos));
    }
    return list;
}

QString textValue(QByteArrayView value)
{
    // An odd trailing byte is dropped, and the text is cut at the first NUL so the terminator and
    // any padding are left out.
    QString text(value.size() / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(value.data(), value.size() / 2, text.data());
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}

// The resource data of the first RT_VERSION entry of a PE image.
std::optional<QByteArrayView> peVersionBlock(const Image &pe)
{
    // The dword at 0x3C gives the offset of the PE header, whose first four bytes must equal the
    // signature constant.
    const auto peOffset = pe.at<quint32>(0x3C);
    if (!peOffset || pe.at<quint32>(*peOffset) != 0x00004550u)
        return std::nullopt;
    // The COFF header follows the 4-byte signature: section count at +2, optional header size at
    // +16, optional header from +20.
    const quint64 coff = plus(*peOffset, 4);
    const auto sections = pe.at<quint16>(plus(coff, 2));
    const auto optionalSize = pe.at<quint16>(plus(coff, 16));
    const quint64 optional = plus(coff, 20);
    const auto magic = pe.at<quint16>(optional);
    if (!sections || !optionalSize || !magic)
        return std::nullopt;
    // Magic 0x20B marks the 64-bit optional header, whose data directories start 112 bytes in
    // instead of 96; the directory count is the dword just before them.
    const quint64 directories = plus(optional, *magic == 0x20B ? 112 : 96);
    const auto directoryCount = pe.at<quint32>(directories - 4);
    if (!directoryCount || *directoryCount < 3)
        return std::nullopt;
    // Directories are 8-byte (RVA, size) pairs and the resource one is index 2, hence the required
    // count of at least 3.
    const auto resourceRva = pe.at<quint32>(plus(directories, 2 * 8));
    if (!resourceRva || *resourceRva == 0)
        return std::nullopt;

    const quint64 sectionTable = plus(optional, *optionalSize);
    // Maps an RVA to a file offset through the section table, using the larger of virtual and raw
    // size as the span. Example: virtualAddress 0x3000, rawPointer 0x1200, rva 0x3450 → 0x1650. An
    // unreadable section header ends the search.
    auto fileOffset = [&](quint32 rva) -> std::optional<quint64> {
        for (quint64 i = 0; i < *sections; ++i) {
            const quint64 s = plus(sectionTable, times(i, 40));
            const auto virtualSize = pe.at<quint32>(plus(s, 8));
            const auto virtualAddress = pe.at<quint32>(plus(s, 12));
            const auto rawSize = pe.at<quint32>(plus(s, 16));
            const auto rawPointer = pe.at<quint32>(plus(s, 20));
            if (!virtualSize || !virtualAddress || !rawSize || !rawPointer)
                return std::nullopt;
            const quint32 span = std::max(*virtualSize, *rawSize);
            if (rva >= *virtualAddress && rva - *virtualAddress < span)
                return plus(*rawPointer, rva - *virtualAddress);
        }
        return std::nullopt;
    };
    const auto root = fileOffset(*resourceRva);
    if (!root)
        return std::nullopt;

    // Type RT_VERSION (16), then the first name and the first language.
    quint64 directory = *root;
    // Three levels are walked: type, name and language. Level 0 takes only id 16, while levels 1
    // and 2 take the first entry. Entries are 8 bytes after a 16-byte directory header, named and
    // id entries counted together. The high bit marks a subdirectory; it must be set on levels 0
    // and 1 and clear on level 2, where the offset points to a data entry. All offsets are
    // relative to the resource root.
    for (int level = 0; level < 3; ++level) {
        const auto named = pe.at<quint16>(plus(directory, 12));
        const auto ids = pe.at<quint16>(plus(directory, 14));
        if (!named || !ids)
            return std::nullopt;
        const quint64 count = quint64(*named) + *ids;
        std::optional<quint32> next;
        for (quint64 i = 0; i < count && !next; ++i) {
            const quint64 entry = plus(directory, plus(16, times(i, 8)));
            const auto id = pe.at<quint32>(entry);
            const auto offset = pe.at<quint32>(plus(entry, 4));
            if (!id || !offset)
                return std::nullopt;
            if (level > 0 || *id == 16)
                next = *offset;
        }
        if (!next)
            return std::nullopt;
        const bool isDirectory = *next & 0x80000000u;
        if (isDirectory != (level < 2))
            return std::nullopt;
        directory = plus(*root, *next & 0x7FFFFFFFu);
    }
    // The data entry holds an RVA and a size; the whole range must lie inside the image before it
    // is sliced.
    const auto dataRva = pe.at<quint32>(directory);
    const auto dataSize = pe.at<quint32>(plus(directory, 4));
    if (!dataRva || !dataSize)
        return std::nullopt;
    const auto data = fileOffset(*dataRva);
    if (!data || !pe.has(*data, *dataSize))
        return std::nullopt;
    return pe.slice(*data, *dataSize);
}

// The ".zelversion" section of an ELF image (either class, little-endian).
std::optional<QByteArrayView> elfVersionBlock(const Image &elf, QByteArrayView raw)
{
    // Byte 5 equal to 1 requires little-endian data; byte 4 equal to 2 selects the 64-bit layout,
    // and any other value is read as 32-bit.
    if (!raw.startsWith("\x7F"
                        "ELF")
        || raw.size() < 64 || raw[5] != 1)
        return std::nullopt;
    const bool is64 = raw[4] == 2;
    // Address-sized fields are 8 bytes in 64-bit images and 4 bytes, zero-extended, in 32-bit
    // ones.
    auto word = [&](quint64 offset) -> std::optional<quint64> {
        if (is64)
            return elf.at<quint64>(offset);
        if (const auto v = elf.at<quint32>(offset))
            return *v;
        return std::nullopt;
    };
    const auto shoff = word(is64 ? 0x28 : 0x20);
    const auto shentsize = elf.at<quint16>(is64 ? 0x3A : 0x2E);
    const auto shnum = elf.at<quint16>(is64 ? 0x3C : 0x30);
    const auto shstrndx = elf.at<quint16>(is64 ? 0x3E : 0x32);
    // The section-name table index must name an existing section header.
    if (!shoff || !shentsize || !shnum || !shstrndx || *shstrndx >= *shnum)
        return std::nullopt;
    auto header = [&](quint64 i) { return plus(*shoff, times(i, *shentsize)); };
    // Offsets of the section file offset and size inside one section header for each class.
    const quint64 offsetField = is64 ? 0x18 : 0x10;
    const quint64 sizeField = is64 ? 0x20 : 0x14;
    const auto strtab = word(plus(header(*shstrndx), offsetField));
    const auto strtabSize = word(plus(header(*shstrndx), sizeField));
    if (!strtab || !strtabSize || !elf.has(*strtab, *strtabSize))
        return std::nullopt;
    const QByteArrayView names = elf.slice(*strtab, *strtabSize);
    for (quint64 i = 0; i < *shnum; ++i) {
        // A section whose name offset falls outside the name table is skipped instead of failing
        // the search.
        const auto nameOffset = elf.at<quint32>(header(i));
        if (!nameOffset || *nameOffset >= quint64(names.size()))
            continue;
        const QByteArrayView rest = names.sliced(*nameOffset);
        const qsizetype nul = rest.indexOf('\0');
        // The name is taken up to its NUL or the end of the table. The first exact match decides:
        // if its range lies outside the file, the search ends with nothing instead of going on.
        if (rest.first(nul < 0 ? rest.size() : nul) != kVersionSectionName)
            continue;
        const auto offset = word(plus(header(i), offsetField));
        const auto size = word(plus(header(i), sizeField));
        if (!offset || !size || !elf.has(*offset, *size))
            return std::nullopt;
        return elf.slice(*offset, *size);
    }
    return std::nullopt;
}

// Writes one node; children are appended by the caller through the returned builder.
class BlockWriter {
public:
    // Writes 6 zero bytes first because the total length is known only once the key, value and
    // children are in place. valueLength comes from the caller, since text values count 16-bit
    // units and binary ones count bytes. Each child starts on a 4-byte boundary, matching what
    // children() expects.
    static QByteArray node(const QString &key, quint16 type, const QByteArray &value, quint16 valueLength,
                           const QList<QByteArray> &children)
    {
        QByteArray out(6, '\0');
        for (QChar c : key)
            appendWord(out, c.unicode());
        appendWord(out, 0);
        pad(out);
        out += value;
        for (const QByteArray &child : children) {
            pad(out);
            out += child;
        }
        // The length covers everything appended, including children, but not padding that a parent
        // adds after this node.
        qToLittleEndian(quint16(out.size()), out.data());
        qToLittleEndian(valueLength, out.data() + 2);
        qToLittleEndian(type, out.data() + 4);
        return out;
    }

    static void appendWord(QByteArray &out, quint16 w)
    {
        char bytes[2];
        qToLittleEndian(w, bytes);
        out.append(bytes, 2);
    }
    static void appendDword(QByteArray &out, quint32 d)
    {
        char bytes[4];
        qToLittleEndian(d, bytes);
        out.append(bytes, 4);
    }
    static void pad(QByteArray &out)
    {
        while (out.size() % 4)
            out.append('\0');
    }
};

} // namespace

// The root key must be VS_VERSION_INFO. The first Translation value of at least 4 bytes gives
// language and code page as 8 hex digits, e.g. 0x0804 and 0x04B0 → "080404b0". Tables and entry
// names match case-insensitively, so the upper-case key written by BuildVersionInfo still matches.
// Without a translation the result is empty even when tables exist. The first matching entry of
// the first matching table wins.
QString VersionStringFromBlock(QByteArrayView data, const QString &name)
{
    const auto root = parseBlock(data);
    if (!root || root->key != u"VS_VERSION_INFO")
        return {};
    QString translation;
    QList<Block> tables;
    for (const Block &child : children(root->children)) {
        if (child.key == u"VarFileInfo") {
            for (const Block &var : children(child.children)) {
                if (var.key == u"Translation" && var.value.size() >= 4 && translation.isEmpty()) {
                    const quint16 language = qFromLittleEndian<quint16>(var.value.data());
                    const quint16 codePage = qFromLittleEndian<quint16>(var.value.data() + 2);
                    translation = QStringLiteral("%1%2")
                                      .arg(language, 4, 16, QChar(u'0'))
                                      .arg(codePage, 4, 16, QChar(u'0'));
                }
            }
        } else if (child.key == u"StringFileInfo") {
            // Tables from every StringFileInfo node are gathered first, since the translation may
            // come from a VarFileInfo placed after them.
            tables += children(child.children);
        }
    }
    if (translation.isEmpty())
        return {};
    for (const Block &table : tables) {
        if (table.key.compare(translation, Qt::CaseInsensitive) != 0)
            continue;
        for (const Block &entry : children(table.children))
            if (entry.key.compare(name, Qt::CaseInsensitive) == 0)
                return textValue(entry.value);
    }
    return {};
}

// An empty file or a failed map gives an empty string. The text is copied into a QString inside
// textValue, so unmapping afterwards leaves the result intact.
QString ReadVersionString(const QString &path, const QString &name)
{
    QFile file(ToNativePath(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Map rather than read: executables can be large and only a few pages are touched.
    const qint64 size = file.size();
    uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    if (mapped == nullptr)
        return {};
    const QString value =
        VersionStringFromImage(QByteArrayView(reinterpret_cast<const char *>(mapped), size), name);
    file.unmap(mapped);
    return value;
}

// Only the "MZ" prefix picks the format; any other image is tried as ELF, which checks its own
// magic.
QString VersionStringFromImage(QByteArrayView image, const QString &name)
{
    const Image view(image);
    const std::optional<QByteArrayView> block =
        image.startsWith("MZ") ? peVersionBlock(view) : elfVersionBlock(view, image);
    return block ? VersionStringFromBlock(*block, name) : QString();
}

QString GetFileDescription(const QString &path)
{
    return ReadVersionString(path, QStringLiteral("FileDescription"));
}

QString GetFileVersionText(const QString &path)
{
    return ReadVersionString(path, QStringLiteral("FileVersion"));
}

// Builds a root holding the fixed file info as its value, with StringFileInfo and then VarFileInfo
// as children. Each string entry is a type 1 text node whose valueLength counts UTF-16 units
// including the terminator: "1.0" gives 4. The table key is upper-case hex, e.g. "080404B0".
// Translation is a 4-byte binary value holding the language, then the code page.
QByteArray BuildVersionInfo(const QList<QPair<QString, QString>> &strings, const quint16 fileVersion[4],
                            quint16 language, quint16 codePage)
{
    using W = BlockWriter;
    QList<QByteArray> entries;
    for (const auto &[key, value] : strings) {
        QByteArray text;
        for (QChar c : value)
            W::appendWord(text, c.unicode());
        W::appendWord(text, 0);
        entries.append(W::node(key, 1, text, quint16(value.size() + 1), {}));
    }
    const QString tableKey =
        QStringLiteral("%1%2").arg(language, 4, 16, QChar(u'0')).arg(codePage, 4, 16, QChar(u'0')).toUpper();
    const QByteArray table = W::node(tableKey, 1, {}, 0, entries);
    const QByteArray stringInfo = W::node(QStringLiteral("StringFileInfo"), 1, {}, 0, {table});
    QByteArray translation;
    W::appendWord(translation, language);
    W::appendWord(translation, codePage);
    const QByteArray var = W::node(QStringLiteral("Translation"), 0, translation, 4, {});
    const QByteArray varInfo = W::node(QStringLiteral("VarFileInfo"), 1, {}, 0, {var});

    // Signature and structure version come first. File and product version both take fileVersion
    // as two dwords, high and low: {1, 2, 3, 4} gives 0x00010002 and 0x00030004. The last three
    // zero dwords are the subtype and the two date halves.
    QByteArray fixed; // VS_FIXEDFILEINFO
    W::appendDword(fixed, 0xFEEF04BD);
    W::appendDword(fixed, 0x00010000);
    for (int i = 0; i < 2; ++i) { // file version, then product version
        W::appendDword(fixed, quint32(fileVersion[0]) << 16 | fileVersion[1]);
        W::appendDword(fixed, quint32(fileVersion[2]) << 16 | fileVersion[3]);
    }
    W::appendDword(fixed, 0x3F);    // flags mask
    W::appendDword(fixed, 0);       // flags
    W::appendDword(fixed, 0x40004); // NT Windows32
    W::appendDword(fixed, 1);       // application
    W::appendDword(fixed, 0);
    W::appendDword(fixed, 0);
    W::appendDword(fixed, 0);
    return W::node(QStringLiteral("VS_VERSION_INFO"), 0, fixed, quint16(fixed.size()), {stringInfo, varInfo});
}

} // namespace zel

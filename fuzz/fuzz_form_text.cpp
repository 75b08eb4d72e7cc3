// Arbitrary bytes as a text form file: parsing fails with its error or gives a tree whose
// binary stream reads back to the same tree.
#include "core/FormStream.h"
#include "core/FormText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool hasSurrogates(const zel::FormObject &o);

bool hasSurrogates(const zel::FormValue &v)
{
    for (QChar c : v.text)
        if (c.isSurrogate())
            return true;
    for (const auto &item : v.list)
        if (hasSurrogates(item))
            return true;
    for (const auto &item : v.items)
        for (const auto &p : item.properties)
            if (hasSurrogates(p.value))
                return true;
    return false;
}

bool hasSurrogates(const zel::FormObject &o)
{
    for (const auto &p : o.properties)
        if (hasSurrogates(p.value))
            return true;
    for (const auto &child : o.children)
        if (hasSurrogates(child))
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text =
        zel::DecodeTextFormFile(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    zel::FormObject tree;
    try {
        tree = zel::ParseTextForm(text);
    } catch (const zel::ZelError &) {
        return 0;
    }
    QByteArray stream;
    try {
        stream = zel::WriteComponentStream(tree);
    } catch (const zel::ZelError &) {
        return 0; // names past the binary format's limits
    }
    zel::FormObject back;
    try {
        back = zel::ReadComponentStream(stream);
    } catch (const zel::ZelError &) {
        std::abort();
    }
    // Lone surrogates from #nnnnn cannot survive UTF-8.
    if (!hasSurrogates(tree) && back != tree)
        std::abort();
    return 0;
}

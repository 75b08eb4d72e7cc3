// Arbitrary bytes as a component stream: reading fails cleanly or gives a tree that writes to
// a stream the reader accepts again (or is refused by the writer with its error).
#include "core/FormStream.h"
#include "core/FormText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stream =
        QByteArray("TPF0") + QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
    zel::FormObject tree;
    try {
        tree = zel::ReadComponentStream(stream);
    } catch (const zel::ZelError &) {
        return 0;
    }
    QByteArray written;
    try {
        written = zel::WriteComponentStream(tree);
    } catch (const zel::ZelError &) {
        return 0; // names that grew past the format's limits when turned into UTF-8
    }
    try {
        zel::ReadComponentStream(written);
    } catch (const zel::ZelError &) {
        std::abort();
    }
    (void)zel::WriteTextForm(tree);
    return 0;
}

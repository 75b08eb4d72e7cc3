// Arbitrary text from a gate: six-bit decoding and header deciphering take anything, and six-bit
// text made by the encoder decodes to its bytes.
#include "gate/MessageCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static zel::TMessageCoder coder("gatekeeper@zel-qarix.cn");
    const QByteArrayView text(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)zel::SixBitDecode(text);
    (void)zel::SixBitDecodeText(text);
    (void)coder.DecodeMessage(text);
    if (zel::SixBitDecode(zel::SixBitEncode(text)) != text)
        std::abort();
    return 0;
}

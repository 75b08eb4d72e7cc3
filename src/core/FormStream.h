#pragma once

#include "core/FormTree.h"
#include "core/ZelError.h"

namespace zel {

// A component stream that cannot be read: the offset is where reading stopped.
class FormStreamError : public ZelError {
public:
    FormStreamError(qint64 offset, const QString &what);
    qint64 offset() const { return m_offset; }

private:
    qint64 m_offset;
};

// Reads a binary component stream ("TPF0" signature, then the root object). Structural
// damage throws FormStreamError; nothing is allocated beyond what the input holds.
FormObject ReadComponentStream(QByteArrayView stream);
// The same for a stream that may be damaged: returns the objects and properties read before
// the damage (an object whose class and name could not be read is left out) and says why
// reading stopped; error stays untouched for a sound stream.
FormObject ReadComponentStreamPartial(QByteArrayView stream, QString *error);

// Writes the tree as a binary component stream with the "TPF0" signature. Throws
// FormStreamError for names the format cannot hold (over 255 bytes, class names over 239).
QByteArray WriteComponentStream(const FormObject &root);

// Binary form files come bare ("TPF0"), behind a 16-bit resource header (how form files are
// saved on disk) or inside a 32-bit resource file. Returns the bare stream, or throws
// FormStreamError when the bytes are none of these.
QByteArray ExtractTpf0(const QByteArray &file);

// Whether the bytes look like a text form file rather than a binary one.
bool IsTextForm(QByteArrayView file);

// Nesting of objects, lists and collections deeper than this is refused.
constexpr int kMaxFormNesting = 64;

} // namespace zel

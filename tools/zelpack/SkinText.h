#pragma once

#include "core/FormTree.h"

namespace zel {

// Reads a form file of any kind: text (image references resolved relative to its folder) or
// binary in any of its containers. Throws ZelError.
FormObject ReadFormFile(const QString &path);

// The text form of a skin. With an image folder, images that can be written back unchanged
// are saved there and referenced relative to textFolder.
QString SkinToText(const FormObject &skin, const QString &imageFolder = {}, const QString &textFolder = {});

} // namespace zel

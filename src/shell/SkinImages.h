#pragma once

#include "core/GraphicPayload.h"

namespace zel {

// How a skin property of a class carries its image: the image buttons' pictures are GDI+
// pictures (the file itself), glyphs are bitmaps with a size, icons are raw, and every other
// picture names its graphic class.
GraphicLayout SkinImageLayout(const QString &className, const QString &propertyName);

// Whether the class is one of the image-button family.
bool IsImageButtonClass(const QString &className);

} // namespace zel

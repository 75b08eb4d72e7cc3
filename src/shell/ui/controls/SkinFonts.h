#pragma once

#include <QFont>
#include <QStringList>

namespace zel {

// Skins name Windows faces ("宋体", "Tahoma"). Only installed faces are listed: the named one
// first when the machine has it, then look-alikes, ending with one that has CJK glyphs.
QStringList SkinFontFamilies(const QString &face);

// A font of that face at a size in points.
QFont SkinFont(const QString &face, int pointSize);

} // namespace zel

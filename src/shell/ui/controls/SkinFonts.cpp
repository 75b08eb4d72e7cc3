/*
 * Builds the family list that a skin's Windows face name maps to on this machine, keeping only
 * installed families and adding fixed Latin and CJK fallbacks, and makes fonts from that list.
 */
#include "shell/ui/controls/SkinFonts.h"

#include <QFontDatabase>

namespace zel {

namespace {

bool IsCjkFace(const QString &face)
{
    // Faces the fallback order treats as CJK; membership ignores case.
    static const QStringList cjk = {
        QStringLiteral("宋体"),     QStringLiteral("新宋体"),
        QStringLiteral("SimSun"),   QStringLiteral("NSimSun"),
        QStringLiteral("黑体"),     QStringLiteral("SimHei"),
        QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
        QStringLiteral("楷体"),     QStringLiteral("仿宋"),
    };
    return cjk.contains(face, Qt::CaseInsensitive);
}

} // namespace

QStringList SkinFontFamilies(const QString &face)
{
    static const QString cjkFace = QStringLiteral("WenQuanYi Micro Hei");
    static const QString latinFace = QStringLiteral("DejaVu Sans");
    QStringList families;
    const QStringList installed = QFontDatabase::families();
    // Skips duplicates and any family the font database does not list, so the result can be empty.
    auto addInstalled = [&](const QString &family) {
        if (!families.contains(family) && installed.contains(family))
            families << family;
    };
    addInstalled(face);
    // A CJK face tries the CJK fallback before the Latin one; any other face tries them the other
    // way round.
    if (IsCjkFace(face)) {
        addInstalled(cjkFace);
        addInstalled(latinFace);
    } else {
        addInstalled(latinFace);
        addInstalled(cjkFace);
    }
    return families;
}

QFont SkinFont(const QString &face, int pointSize)
{
    QFont font;
    font.setFamilies(SkinFontFamilies(face));
    // A size of zero or less keeps QFont's default size.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    return font;
}

} // namespace zel

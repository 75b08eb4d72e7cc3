/*
 * Decides from a skin class name and property name which graphic layout that property's image data
 * uses.
 */
#include "shell/SkinImages.h"

#include <QStringList>

namespace zel {

bool IsImageButtonClass(const QString &className)
{
    // Matched exactly and case-sensitively against these thirteen names.
    static const QStringList family = {
        QStringLiteral("TuImageButton"),       QStringLiteral("TuURLButton"),
        QStringLiteral("TuStartBtton"),        QStringLiteral("TuMinimizeButton"),
        QStringLiteral("TuCloseButton"),       QStringLiteral("TuConfigButton"),
        QStringLiteral("TuRegisterButton"),    QStringLiteral("TuChangePassButton"),
        QStringLiteral("TuGetBackPassButton"), QStringLiteral("TuRepairButton"),
        QStringLiteral("TuPhoneRepairButton"), QStringLiteral("TuResolutionButton"),
        QStringLiteral("TuDwonDropButton"),
    };
    return family.contains(className);
}

GraphicLayout SkinImageLayout(const QString &className, const QString &propertyName)
{
    auto is = [&](const char *name) {
        return propertyName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    // Order matters here: the hot, down and disabled pictures are raw for every class, but
    // Picture.Data is raw only for the image-button family. Property names compare ignoring case.
    if (is("PictureHot.Data") || is("PictureDown.Data") || is("PictureDisabled.Data"))
        return GraphicLayout::Raw;
    if (is("Picture.Data") && IsImageButtonClass(className))
        return GraphicLayout::Raw;
    if (is("Glyph.Data") || is("Bitmap.Data"))
        return GraphicLayout::Bitmap;
    if (is("Icon.Data"))
        return GraphicLayout::Raw;
    // Example: "Picture.Data" on a class outside the family reaches this line and is a Picture.
    return GraphicLayout::Picture;
}

} // namespace zel

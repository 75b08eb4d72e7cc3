#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zel {

enum class ImageFormat { Unknown, Png, Bmp, Jpeg, Gif, Ico, Emf, Wmf, Tiff };

// Recognises an image file by its first bytes.
ImageFormat SniffImageFormat(QByteArrayView file);
QString ImageFormatExtension(ImageFormat format); // "png", "bmp", ...; empty for Unknown

// How a binary property carries its image.
enum class GraphicLayout {
    Picture, // picture property: graphic class name, then that class's own data
    Bitmap,  // bitmap property: 32-bit size, then a bitmap file
    Raw,     // the image file itself (GDI+ pictures, icons)
};

struct GraphicPayload {
    GraphicLayout layout = GraphicLayout::Raw;
    QString graphicClass; // with GraphicLayout::Picture
    QByteArray file;      // the image file's bytes (may be empty for an empty graphic)
    ImageFormat format = ImageFormat::Unknown;
};

// Takes a binary property value apart; nullopt when no image can be recognised in it.
std::optional<GraphicPayload> DecodeGraphicPayload(QByteArrayView data);

// Builds the value for an image file. For GraphicLayout::Picture the graphic class follows
// from the file's format (PNG → TPngImage, JPEG → TJPEGImage, ...). Throws ZelError for a
// file whose format the layout cannot carry.
QByteArray EncodeGraphicPayload(GraphicLayout layout, const QByteArray &file);

} // namespace zel

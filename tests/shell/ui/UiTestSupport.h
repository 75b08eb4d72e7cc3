#pragma once

// Helpers shared by the skin control tests.

#include "core/FormText.h"
#include "core/GraphicPayload.h"
#include "shell/IuApplication.h"
#include "shell/SkinImages.h"

#include <QBuffer>
#include <QImage>
#include <QMap>
#include <QStringList>

#include <functional>

namespace zel::test {

// Records every call; onCall runs inside each call (to look at the button, or to throw).
class RecordingApplication : public IuApplication {
public:
    QStringList calls;
    std::function<void(const QString &call)> onCall;

    void StartGame() override { record(QStringLiteral("StartGame")); }
    void CloseLauncher() override { record(QStringLiteral("CloseLauncher")); }
    void ShowRegister() override { record(QStringLiteral("ShowRegister")); }
    void ShowChangePassword() override { record(QStringLiteral("ShowChangePassword")); }
    void ShowGetBackPassword() override { record(QStringLiteral("ShowGetBackPassword")); }
    void OpenURL(const QString &url) override { record(QStringLiteral("OpenURL ") + url); }
    void ShowGameSetting() override { record(QStringLiteral("ShowGameSetting")); }
    void RepairClient() override { record(QStringLiteral("RepairClient")); }
    void ToggleResolutionList() override { record(QStringLiteral("ToggleResolutionList")); }
    void ShowPhoneRegister() override { record(QStringLiteral("ShowPhoneRegister")); }

private:
    void record(const QString &call)
    {
        calls << call;
        if (onCall)
            onCall(call);
    }
};

// A PNG file of one colour.
inline QByteArray SolidPng(QColor color, QSize size = QSize(8, 8))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Parses a text form whose binary values may name files ("{@name}") from the map; each is
// stored the way the owning class carries pictures.
inline FormObject SkinFromText(const char *text, const QMap<QString, QByteArray> &files = {})
{
    return ParseTextForm(QString::fromUtf8(text),
                         [&](const FormObject &owner, const QString &property, const QString &reference) {
                             const QByteArray file = files.value(reference);
                             return EncodeGraphicPayload(SkinImageLayout(owner.className, property), file);
                         });
}

} // namespace zel::test

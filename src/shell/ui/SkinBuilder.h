#pragma once

#include "core/FormTree.h"
#include "shell/ui/SkinValues.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace zel {

// One control the builder created.
struct SkinControl {
    QString className; // as the skin names it
    QString name;      // component name (also the widget's object name)
    QPointer<QWidget> widget;
};

struct SkinBuildResult {
    // Created controls in component order (a parent before its children).
    QList<SkinControl> controls;
    // What was skipped or adjusted, one line each, for the log.
    QStringList problems;
    // Classes the skin names that are not registered (their objects were skipped).
    QStringList unknownClasses;
    // The form's colour key, where the skin sets it (TransparentColor, TransparentColorValue).
    std::optional<bool> transparentColor;
    std::optional<QColor> transparentColorValue;

    // The control with that component name (case-insensitive), nullptr when there is none.
    QWidget *control(const QString &name) const;
    template <class Control> Control *control(const QString &name) const
    {
        return qobject_cast<Control *>(control(name));
    }
};

// Builds a skin onto an existing form: the root object's own properties go to the form, each
// child object becomes a registered control under its parent. Unknown classes (with their
// children) and unknown or unusable properties are skipped and reported; absurd sizes and
// positions are clamped (kMaxSkinExtent, kMaxSkinOffset); pictures that cannot be read leave the
// control without one. Each control's class applies the properties of its own
// (ControlClass::apply), the builder those every control has.
SkinBuildResult BuildSkin(const FormObject &root, QWidget *form);

// The skin's Tag and Hint of a control (0 and empty unless set).
qint64 SkinTag(const QWidget *control);
void SetSkinTag(QWidget *control, qint64 tag);
QString SkinHint(const QWidget *control);
void SetSkinHint(QWidget *control, const QString &hint);

} // namespace zel

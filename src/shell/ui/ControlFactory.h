#pragma once

#include "core/ZelError.h"
#include "shell/ui/SkinValues.h"

#include <QString>

#include <span>

class QWidget;

namespace zel {

// One registered skin control class: its name as skins spell it, how to make one, and how one
// takes the skin properties of its own.
struct ControlClass {
    const char *name;
    QWidget *(*create)(QWidget *parent);
    // Applies one property to a control that create made. Unknown for a property the class does
    // not have itself (those every control has are the skin builder's).
    SkinOutcome (*apply)(QWidget *control, const SkinProperty &property);
};

// The classes a skin may name, in registration order.
std::span<const ControlClass> RegisteredControlClasses();

// The registered class of that name; nullptr for one that is not registered.
const ControlClass *FindControlClass(const QString &className);

// What a property that some classes have means to a control whose class has not: Unknown, but
// BadValue for a value none of them could use, and Applied (without effect) for a look only some
// of them draw (Ctl3D, BorderStyle, Color of none).
SkinOutcome PropertyOfOtherClasses(const SkinProperty &property);

// A skin names a class that is not registered.
class UnknownControlClass : public ZelError {
public:
    UnknownControlClass(const QString &className, const QString &formName, const QString &componentName);
    QString className() const { return m_className; }

private:
    QString m_className;
};

// Creates the control as a child of parent with the component name as its object name.
// Throws UnknownControlClass, naming the form and the component, for an unregistered class.
QWidget *CreateControl(const QString &className, QWidget *parent, const QString &formName,
                       const QString &componentName);

} // namespace zel

#pragma once

#include "core/ZelError.h"

#include <QString>

#include <span>

class QWidget;

namespace zel {

// One registered skin control class: its name as skins spell it and how to make one.
struct ControlClass {
    const char *name;
    QWidget *(*create)(QWidget *parent);
};

// The classes a skin may name, in registration order.
std::span<const ControlClass> RegisteredControlClasses();

bool IsRegisteredControlClass(const QString &className);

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

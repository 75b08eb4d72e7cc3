#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

namespace zel {

// The skin's controls, found by their exact class in component order: a control of a class
// derived from T is not one of T's. Each area of the main window picks its own through this one
// rule; where an area has room for one control of a kind, the skin's last one counts.
class SkinControls {
public:
    SkinControls() = default;
    explicit SkinControls(QList<QWidget *> components) : m_components(std::move(components)) {}

    template <typename... T> QList<QWidget *> anyOf() const
    {
        QList<QWidget *> found;
        for (QWidget *w : m_components)
            if (((w->metaObject() == &T::staticMetaObject) || ...))
                found.append(w);
        return found;
    }

    template <typename T> QList<T *> all() const
    {
        QList<T *> found;
        for (QWidget *w : anyOf<T>())
            found.append(static_cast<T *>(w));
        return found;
    }

    template <typename T> T *last() const
    {
        const QList<T *> found = all<T>();
        return found.isEmpty() ? nullptr : found.last();
    }

    qsizetype size() const { return m_components.size(); }

private:
    QList<QWidget *> m_components;
};

// Guarded pointers to the controls an area keeps.
template <typename T> QList<QPointer<T>> Guarded(const QList<T *> &controls)
{
    QList<QPointer<T>> guarded;
    for (T *control : controls)
        guarded.append(control);
    return guarded;
}

} // namespace zel

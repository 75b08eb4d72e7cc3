#pragma once

#include <QPoint>
#include <QWidget>

namespace zel {

class IuApplication;
class SkinProperty;
enum class SkinOutcome;

// Borderless form that the mouse can drag by its bare surface and by its labels and images.
// It holds the launcher interface its buttons call.
class TuCustomForm : public QWidget {
    Q_OBJECT
public:
    explicit TuCustomForm(QWidget *parent = nullptr);
    ~TuCustomForm() override;

    // Takes Caption (the window title) and Color; Unknown for any other property. The widget a
    // skin's root object is built onto takes them the same way.
    static SkinOutcome applySkinProperty(QWidget *form, const SkinProperty &property);

    // Not owned; nullptr (the default) leaves the buttons without launcher actions.
    void setApplication(IuApplication *application) { m_application = application; }
    IuApplication *application() const { return m_application; }

    // The form a control belongs to: its outermost TuCustomForm ancestor (or itself).
    static TuCustomForm *formOf(const QWidget *control);

    // Whether a press on the bare surface starts a drag (on by default).
    void setDragFromSurface(bool on) { m_dragFromSurface = on; }
    bool dragFromSurface() const { return m_dragFromSurface; }

    // A mouse press on one of the form's controls starts moving the form's window; moves and
    // the release of that press go to the other two.
    void beginWindowDrag(const QPointF &globalPos);
    void continueWindowDrag(const QPointF &globalPos);
    void endWindowDrag();
    bool isDraggingWindow() const { return m_drag != Drag::None; }

Q_SIGNALS:
    // A drag of the window by the mouse has ended; the window is at its new place.
    void dragFinished();
    // The form's window position changed (also during a drag).
    void windowPosChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Drag { None, System, Manual };

    IuApplication *m_application = nullptr;
    bool m_dragFromSurface = true;
    Drag m_drag = Drag::None;
    QPoint m_pressGlobal;
    QPoint m_windowStart;
};

// The base of the main window.
class TuForm : public TuCustomForm {
    Q_OBJECT
public:
    explicit TuForm(QWidget *parent = nullptr);
};

} // namespace zel

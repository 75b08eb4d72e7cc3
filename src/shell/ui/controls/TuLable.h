#pragma once

#include <QLabel>

namespace zel {

class SkinProperty;
enum class SkinOutcome;

// Transparent label of fixed size; a press on it drags the window.
class TuLable : public QLabel {
    Q_OBJECT
public:
    explicit TuLable(QWidget *parent = nullptr);

    // Takes Caption, Color, Transparent, WordWrap, Alignment and Layout; Unknown for any other
    // property.
    static SkinOutcome applySkinProperty(TuLable *label, const SkinProperty &property);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The status line.
class TuInfLable : public TuLable {
    Q_OBJECT
public:
    using TuLable::TuLable;
};

} // namespace zel

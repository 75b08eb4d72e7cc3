#pragma once

#include <QColor>
#include <QProgressBar>

namespace zel {

class SkinProperty;
enum class SkinOutcome;

// Flat progress bar with a glossy green fill.
class TuProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TuProgressBar(QWidget *parent = nullptr);

    // Takes BackgroundColor, Transparent, Min, Max and Position; Unknown for any other property.
    static SkinOutcome applySkinProperty(TuProgressBar *bar, const SkinProperty &property);

    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    // A transparent bar draws no background.
    void setTransparent(bool on);
    bool isTransparent() const { return m_transparent; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background = QColor(0xE6, 0xE6, 0xE6);
    bool m_transparent = false;
};

// Progress of the current file.
class TuCurProgressBar : public TuProgressBar {
    Q_OBJECT
public:
    using TuProgressBar::TuProgressBar;
};

// Progress of all files.
class TuAllProgressBar : public TuProgressBar {
    Q_OBJECT
public:
    using TuProgressBar::TuProgressBar;
};

} // namespace zel

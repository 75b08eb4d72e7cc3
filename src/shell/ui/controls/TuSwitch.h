#pragma once

#include <QAbstractButton>
#include <QColor>

namespace zel {

class SkinProperty;
enum class SkinOutcome;

// Painted on/off switch with a caption naming the current state (windowed / full screen).
class TuSwitch : public QAbstractButton {
    Q_OBJECT
public:
    enum State { tssOff, tssOn };

    explicit TuSwitch(QWidget *parent = nullptr);

    // Takes State, StateCaptions.CaptionOn and .CaptionOff, SwitchWidth, SwitchHeight, ThumbWidth
    // and the colours (Color, ThumbColor, FrameColor); Unknown for any other property.
    static SkinOutcome applySkinProperty(TuSwitch *toggle, const SkinProperty &property);

    void setState(State state) { setChecked(state == tssOn); }
    State state() const { return isChecked() ? tssOn : tssOff; }

    void setCaptionOn(const QString &caption);
    void setCaptionOff(const QString &caption);
    QString captionOn() const { return m_captionOn; }
    QString captionOff() const { return m_captionOff; }
    // The caption shown for the current state.
    QString stateCaption() const { return isChecked() ? m_captionOn : m_captionOff; }

    void setSwitchWidth(int width);
    void setSwitchHeight(int height);
    void setThumbWidth(int width);
    int switchWidth() const { return m_switchWidth; }
    int switchHeight() const { return m_switchHeight; }
    int thumbWidth() const { return m_thumbWidth; }

    void setColor(const QColor &color);
    void setFrameColor(const QColor &color);
    void setThumbColor(const QColor &color);
    QColor color() const { return m_color; }
    QColor frameColor() const { return m_frameColor; }
    QColor thumbColor() const { return m_thumbColor; }

    // Where the track and the thumb are drawn.
    QRect switchRect() const;
    QRect thumbRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_captionOn;
    QString m_captionOff;
    int m_switchWidth = 50;
    int m_switchHeight = 20;
    int m_thumbWidth = 15;
    QColor m_color = Qt::white;
    QColor m_frameColor = Qt::black;
    QColor m_thumbColor = Qt::black;
};

} // namespace zel

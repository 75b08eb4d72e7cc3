#pragma once

#include <QBuffer>
#include <QImage>
#include <QWidget>

#include <memory>

class QMovie;

namespace zel {

class SkinProperty;
enum class SkinOutcome;

// Picture control; GIF pictures play. A press on it drags the window.
class TuImage : public QWidget {
    Q_OBJECT
public:
    explicit TuImage(QWidget *parent = nullptr);
    ~TuImage() override;

    // Takes Picture.Data, Stretch, Center, Proportional and Transparent (an image is always drawn
    // transparent); Unknown for any other property.
    static SkinOutcome applySkinProperty(TuImage *image, const SkinProperty &property);

    // Takes an image file (PNG, BMP, JPEG, GIF, ...). Returns false and leaves the control
    // without a picture when the bytes cannot be decoded.
    bool loadPicture(const QByteArray &file);
    void clearPicture();
    bool hasPicture() const { return !m_image.isNull(); }
    // The picture as shown now (the current frame of an animation).
    QImage picture() const { return m_image; }
    // The image file the picture came from.
    QByteArray pictureFile() const { return m_file; }
    bool isAnimated() const { return m_movie != nullptr; }

    void setStretch(bool on);
    void setCenter(bool on);
    void setProportional(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect targetRect() const;

    QByteArray m_file;
    QImage m_image;
    QBuffer m_movieData;
    std::unique_ptr<QMovie> m_movie;
    bool m_stretch = false;
    bool m_center = false;
    bool m_proportional = false;
};

} // namespace zel

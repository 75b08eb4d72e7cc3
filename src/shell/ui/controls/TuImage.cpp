/*
 * Picture control that keeps the source bytes and shows animated GIFs through a QMovie reading a
 * QBuffer over those bytes. Other images are shown as a single QImage. The picture is drawn into a
 * rectangle placed by the stretch, center and proportional flags. Presses, moves and releases are
 * handed to the owning form's window drag.
 */
#include "shell/ui/controls/TuImage.h"

#include "shell/ui/SkinValues.h"
#include "shell/ui/controls/TuForm.h"

#include <QMouseEvent>
#include <QMovie>
#include <QPainter>

namespace zel {

TuImage::TuImage(QWidget *parent) : QWidget(parent) {}

TuImage::~TuImage() = default;

void TuImage::clearPicture()
{
    // The movie is dropped before its buffer is closed, since it reads from that buffer.
    m_movie.reset();
    m_movieData.close();
    m_file.clear();
    m_image = QImage();
    update();
}

SkinOutcome TuImage::applySkinProperty(TuImage *image, const SkinProperty &property)
{
    if (property.is("Picture.Data")) {
        const std::optional<QByteArray> file = property.pictureFile();
        if (!file)
            return SkinOutcome::BadValue;
        // An unreadable picture is reported but still counts as applied; loadPicture has already
        // cleared the control by then. An empty file clears the picture.
        if (!file->isEmpty() && !image->loadPicture(*file))
            property.reportUnreadablePicture();
        if (file->isEmpty())
            image->clearPicture();
        return SkinOutcome::Applied;
    }
    if (property.is("Stretch"))
        return ApplyValue(property.flag(), [image](bool on) { image->setStretch(on); });
    if (property.is("Center"))
        return ApplyValue(property.flag(), [image](bool on) { image->setCenter(on); });
    if (property.is("Proportional"))
        return ApplyValue(property.flag(), [image](bool on) { image->setProportional(on); });
    if (property.is("Transparent"))
        return property.flag() ? SkinOutcome::Applied : SkinOutcome::BadValue;
    return SkinOutcome::Unknown;
}

bool TuImage::loadPicture(const QByteArray &file)
{
    // Clearing closes the buffer first, because QBuffer::setData does nothing while the buffer is
    // open.
    clearPicture();
    m_movieData.setData(file);
    m_movieData.open(QIODevice::ReadOnly);
    auto movie = std::make_unique<QMovie>(&m_movieData);
    // frameCount is 0 when the count is unknown, so only GIFs known to have one frame take the
    // still-image path.
    if (movie->isValid() && movie->format() == "gif" && movie->frameCount() != 1) {
        // Frame 0 is decoded now so there is a picture to draw before the first frameChanged.
        if (movie->jumpToFrame(0) && !movie->currentImage().isNull()) {
            m_image = movie->currentImage();
            connect(movie.get(), &QMovie::frameChanged, this, [this] {
                m_image = m_movie->currentImage();
                update();
            });
            m_movie = std::move(movie);
            m_movie->start();
            m_file = file;
            update();
            return true;
        }
    }
    movie.reset();
    m_movieData.close();
    // A still image is decoded straight from the bytes; on failure the control stays cleared and
    // false is returned.
    if (!m_image.loadFromData(file))
        return false;
    ApplyPictureDensity(m_image);
    m_file = file;
    update();
    return true;
}

void TuImage::setStretch(bool on)
{
    m_stretch = on;
    update();
}

void TuImage::setCenter(bool on)
{
    m_center = on;
    update();
}

void TuImage::setProportional(bool on)
{
    m_proportional = on;
    update();
}

QRect TuImage::targetRect() const
{
    const QSize natural = m_image.deviceIndependentSize().toSize();
    QSize size = natural;
    if (m_stretch)
        size = m_proportional ? natural.scaled(this->size(), Qt::KeepAspectRatio) : this->size();
    else if (m_proportional && (natural.width() > width() || natural.height() > height()))
        size = natural.scaled(this->size(), Qt::KeepAspectRatio);
    QRect target(QPoint(0, 0), size);
    // Without centre the picture sits at the top-left corner.
    if (m_center)
        target.moveCenter(rect().center());
    return target;
}

void TuImage::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(targetRect(), m_image);
}

void TuImage::mousePressEvent(QMouseEvent *event)
{
    if (TuCustomForm *form = TuCustomForm::formOf(this))
        form->beginWindowDrag(event->globalPosition());
    event->accept();
}

void TuImage::mouseMoveEvent(QMouseEvent *event)
{
    if (TuCustomForm *form = TuCustomForm::formOf(this))
        form->continueWindowDrag(event->globalPosition());
    event->accept();
}

void TuImage::mouseReleaseEvent(QMouseEvent *event)
{
    if (TuCustomForm *form = TuCustomForm::formOf(this))
        form->endWindowDrag();
    event->accept();
}

} // namespace zel

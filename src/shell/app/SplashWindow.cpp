#include "shell/app/SplashWindow.h"

#include "core/Log.h"
#include "platform/Process.h"
#include "shell/app/MainWindow.h"
#include "shell/ui/SkinBuilder.h"
#include "shell/ui/controls/TuImage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace zel {

TSplashForm_Login_ZelK9::TSplashForm_Login_ZelK9(const QString &title, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_probe(ProcessStillActive)
{
    setObjectName(QStringLiteral("TSplashForm_Login_ZelK9"));
    setWindowTitle(title);
    resize(714, 344);
    // Clicks never take the focus from the main window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    Timer.setInterval(1000);
    connect(&Timer, &QTimer::timeout, this, &TSplashForm_Login_ZelK9::TimerTimer);
    Timer.start();
}

void TSplashForm_Login_ZelK9::setMainForm(TMainForm *mainForm)
{
    m_mainForm = mainForm;
    setAttribute(Qt::WA_TranslucentBackground, mainForm && mainForm->g_bTrueColor32);
}

void TSplashForm_Login_ZelK9::AlginMainForm()
{
    if (!m_mainForm || !m_mainForm->SkinLoaded)
        return;
    if (m_mainForm->pos() != pos())
        m_mainForm->move(pos());
    m_mainForm->raise();
}

void TSplashForm_Login_ZelK9::UpdateForm()
{
    // Without alpha this window shows its plain surface: it takes the main window's shape, so
    // none of it shows around the main window.
    if (m_mainForm && !m_mainForm->g_bTrueColor32)
        setMask(m_mainForm->mask());
    update();
}

void TSplashForm_Login_ZelK9::paintEvent(QPaintEvent *)
{
    if (!m_mainForm || !m_mainForm->g_bTrueColor32)
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Art drawn for another pixel density is scaled smoothly, not by dropping pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Each marked image at its control's place, in its own size (the control's size is not used).
    for (QObject *child : m_mainForm->children()) {
        auto *image = qobject_cast<TuImage *>(child);
        if (image == nullptr || SkinTag(image) != 9999 || !image->hasPicture())
            continue;
        QImage picture = image->picture();
        painter.drawImage(QRectF(image->pos(), QSizeF(picture.size()) / picture.devicePixelRatio()), picture);
    }
}

void TSplashForm_Login_ZelK9::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    AlginMainForm();
}

void TSplashForm_Login_ZelK9::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_mainForm && m_mainForm->SkinLoaded && !m_mainForm->isVisible())
        m_mainForm->show();
    AlginMainForm();
}

void TSplashForm_Login_ZelK9::bringForward()
{
    WriteLog(QStringLiteral("另一个登陆器实例请求激活窗口"));
    showNormal();
    raise();
    activateWindow();
    AlginMainForm();
    if (m_mainForm && m_mainForm->isVisible()) {
        m_mainForm->raise();
        m_mainForm->activateWindow();
    }
}

void TSplashForm_Login_ZelK9::mousePressEvent(QMouseEvent *event)
{
    // The system moves the window where it can; the offscreen and some X11 setups cannot.
    if (windowHandle() && windowHandle()->startSystemMove())
        return;
    m_dragging = true;
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void TSplashForm_Login_ZelK9::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
}

void TSplashForm_Login_ZelK9::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void TSplashForm_Login_ZelK9::closeEvent(QCloseEvent *event)
{
    // The application's main window: closing it ends the launcher.
    QWidget::closeEvent(event);
    QCoreApplication::quit();
}

void TSplashForm_Login_ZelK9::TimerTimer()
{
    for (qsizetype i = m_gameProcesses.size() - 1; i >= 0; --i) {
        bool ok = false;
        const qint64 handle = m_gameProcesses[i].toLongLong(&ok);
        if (m_probe(ok ? handle : 0))
            continue;
        m_gameProcesses.removeAt(i);
        if (m_gameProcesses.size() < m_maxClient)
            show();
    }
}

} // namespace zel

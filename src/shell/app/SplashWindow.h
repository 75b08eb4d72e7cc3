#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace zel {

class TMainForm;

// The window behind the skinned main window: it owns the taskbar entry and the title, draws
// the skin images that need real transparency (soft shadows, rounded edges) and moves
// together with the main window.
class TSplashForm_Login_ZelK9 : public QWidget {
    Q_OBJECT
public:
    explicit TSplashForm_Login_ZelK9(const QString &title, QWidget *parent = nullptr);

    void setMainForm(TMainForm *mainForm);
    TMainForm *mainForm() const { return m_mainForm; }

    // Brings the main window to this window's position and to the front, once its skin is in.
    void AlginMainForm();
    // Draws the layered content again.
    void UpdateForm();
    // A later start asked to come forward.
    void bringForward();

    // Handles of started game clients as decimal texts; the timer drops those that ended.
    QStringList &gameProcesses() { return m_gameProcesses; }
    void setMaxClient(int maxClient) { m_maxClient = maxClient; }
    // The process check: whether a handle still runs.
    void setProcessProbe(std::function<bool(qint64)> probe) { m_probe = std::move(probe); }
    void TimerTimer();

    QTimer Timer;

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<TMainForm> m_mainForm;
    QStringList m_gameProcesses;
    int m_maxClient = 3;
    std::function<bool(qint64)> m_probe;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

} // namespace zel

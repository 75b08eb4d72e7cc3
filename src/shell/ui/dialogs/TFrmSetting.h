#pragma once

#include "core/Globals.h"

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QSize>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zel {

// An underlined label that lights up under the mouse; clicking it does nothing.
class TLinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(const QString &text, QWidget *parent = nullptr);
    bool hovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void paintState();
    bool m_hovered = false;
};

// The game settings dialog: window mode, vertical synchronisation, 3D, screen size, the classic
// interface, the download limit and the proxy. It closes with 1 (OK) or 2 (cancel); only OK
// touches the settings, and OK is refused while a manual proxy lacks its address or port.
class TFrmSetting : public QDialog {
    Q_OBJECT
public:
    // The display modes of the screen, one per mode the system lists.
    using DisplayModeSource = std::function<QList<QSize>()>;

    explicit TFrmSetting(Globals &globals, QWidget *parent = nullptr, DisplayModeSource modes = {});

    // The screen sizes wider than 640 the display offers, once each, by width then height.
    void ListDisplayModes(QStringList &list) const;
    // Shows the current settings.
    void LoadConfig();

    void done(int result) override;
    void reject() override;

    QCheckBox *chkMainI;
    QCheckBox *chkWindow;
    QLabel *LabelDisplaySize;
    QComboBox *cbbScreenSize;
    QCheckBox *chkVBlank;
    QCheckBox *chk3D;
    QLabel *LabelDownLimit;
    QSpinBox *spnDownLimit; // KB/s, 0: no limit
    QGroupBox *grpProxy;
    QLabel *LabelProxyMode;
    QComboBox *cbbProxy; // one entry per ProxyMode, in its order
    QLabel *LabelProxyHost;
    QLineEdit *edtProxyHost;
    QLabel *LabelProxyPort;
    QSpinBox *spnProxyPort;
    QLabel *LabelProxyError; // why OK was refused
    TLinkLabel *LabHomePath;
    QFrame *Bevel1;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;

private:
    void FormCreate();
    // Stores the settings; false (nothing stored) when the proxy is incomplete.
    bool FormCloseQuery();
    void cbbProxyChange();

    Globals &m_globals;
    DisplayModeSource m_modes;
};

} // namespace zel

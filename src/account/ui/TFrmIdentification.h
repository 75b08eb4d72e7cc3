#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zel {

class LoginFlow;
class LoginHost;

// Real-name identification of the logged-in account; an adult result starts the game.
class TFrmIdentification : public QDialog {
    Q_OBJECT
public:
    // appTitle captions the identity card number's messages.
    TFrmIdentification(LoginFlow &flow, LoginHost &host, const QString &appTitle, QWidget *parent = nullptr);

    QGroupBox *GroupBox;
    QLabel *LabelName, *LabelPID;
    QLineEdit *edName, *edPID;
    QPushButton *sbOK;

protected:
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;

private:
    void sbOKClick();
    bool CheckIdentInput();
    void FormClose();

    LoginFlow &m_flow;
    LoginHost &m_host;
    QString m_appTitle;
};

} // namespace zel

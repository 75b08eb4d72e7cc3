#pragma once

#include <QDialog>
#include <QTimer>

class QLineEdit;
class QPushButton;
class QGroupBox;
class QLabel;

namespace zel {

class LoginFlow;
class LoginHost;

// Registers an account for a phone number with an SMS code.
class TFrmPhoneRegAccount : public QDialog {
    Q_OBJECT
public:
    TFrmPhoneRegAccount(LoginFlow &flow, LoginHost &host, QWidget *parent = nullptr);

    QGroupBox *GroupBox;
    QLabel *LabelID, *LabelPwd;
    QLineEdit *edID, *edPwd;
    QPushButton *SendRegPhoneBtn, *sbOK, *BtnCancel;
    QTimer Timer1;

private:
    void SendRegPhoneBtnClick();
    void Timer1Timer();
    void sbOKClick();
    bool CheckPhoneRegInput();

    LoginFlow &m_flow;
    LoginHost &m_host;
    quint32 FPhoneRegTickCount = 0;
};

} // namespace zel

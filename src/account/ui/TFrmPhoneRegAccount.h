#pragma once

#include "core/Countdown.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QGroupBox;
class QLabel;

namespace zel {

class LoginFlow;
class LoginHost;

// Registers an account for a phone number with an SMS code. Once a code was sent, its button
// counts down the minute before the next one may be asked for (on the clock given, in tests).
class TFrmPhoneRegAccount : public QDialog {
    Q_OBJECT
public:
    TFrmPhoneRegAccount(LoginFlow &flow, LoginHost &host, QWidget *parent = nullptr,
                        Countdown::Clock clock = Countdown::steadyClock());

    QGroupBox *GroupBox;
    QLabel *LabelID, *LabelPwd;
    QLineEdit *edID, *edPwd;
    QPushButton *SendRegPhoneBtn, *sbOK, *BtnCancel;
    Countdown Timer1;

private:
    void SendRegPhoneBtnClick();
    void Timer1Timer(int secondsLeft);
    void Timer1Finished();
    void sbOKClick();
    bool CheckPhoneRegInput();

    LoginFlow &m_flow;
    LoginHost &m_host;
};

} // namespace zel

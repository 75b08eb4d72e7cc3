/*
 * A dialog that registers an account for a phone number through the login flow. The send button
 * asks LoginFlow::SendPhoneCode for an SMS code; after a successful send the Countdown Timer1
 * relabels the button once a second and, when finished, re-enables it and restores the caption
 * that the constructor saved in its tooltip. The OK button checks both fields, refuses a number
 * containing a non-digit, and passes number and code to LoginFlow::PhoneRegister. The dialog
 * accepts only when PhoneRegister succeeds. Every message goes through the LoginHost.
 */
#include "account/ui/TFrmPhoneRegAccount.h"

#include "account/AccountInput.h"
#include "account/LoginFlow.h"
#include "core/ui/DialogStyle.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zel {

// The clock is moved into Timer1, so a test can drive the countdown without waiting in real time.
TFrmPhoneRegAccount::TFrmPhoneRegAccount(LoginFlow &flow, LoginHost &host, QWidget *parent,
                                         Countdown::Clock clock)
    : QDialog(parent), Timer1(std::move(clock)), m_flow(flow), m_host(host)
{
    setObjectName(QStringLiteral("TFrmPhoneRegAccount"));
    GroupBox = new QGroupBox(QStringLiteral("注册账号"), this);
    LabelID = new QLabel(QStringLiteral("手机号"), GroupBox);
    LabelPwd = new QLabel(QStringLiteral("验证码"), GroupBox);
    edID = new QLineEdit(GroupBox);
    edID->setObjectName(QStringLiteral("edID"));
    edID->setMaxLength(20);
    edPwd = new QLineEdit(GroupBox);
    edPwd->setObjectName(QStringLiteral("edPwd"));
    edPwd->setMaxLength(10);
    SendRegPhoneBtn = new QPushButton(QStringLiteral("发送"), GroupBox);
    SendRegPhoneBtn->setObjectName(QStringLiteral("SendRegPhoneBtn"));
    sbOK = new QPushButton(QStringLiteral("确定"), this);
    sbOK->setObjectName(QStringLiteral("sbOK"));
    // As the default button, sbOK is triggered by Enter in either edit, so Enter runs the same
    // checks as a click.
    sbOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("取消"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto *grid = new QGridLayout(GroupBox);
    grid->addWidget(LabelID, 0, 0);
    grid->addWidget(edID, 0, 1);
    grid->addWidget(SendRegPhoneBtn, 0, 2);
    grid->addWidget(LabelPwd, 1, 0);
    grid->addWidget(edPwd, 1, 1, 1, 2);
    auto *outer = new QGridLayout(this);
    outer->addWidget(GroupBox, 0, 0, 1, 3);
    // Only the first column stretches, so extra width goes to the empty cell left of the buttons
    // and both buttons stay at their natural size on the right.
    outer->setColumnStretch(0, 1);
    outer->addWidget(sbOK, 1, 1);
    outer->addWidget(BtnCancel, 1, 2);
    ApplyDialogStyle(this, DialogLook::Account);

    // FormCreate: the caption comes back from the hint when the countdown ends.
    SendRegPhoneBtn->setToolTip(SendRegPhoneBtn->text());
    setWindowTitle(QStringLiteral("手机账号注册"));
    connect(SendRegPhoneBtn, &QPushButton::clicked, this, &TFrmPhoneRegAccount::SendRegPhoneBtnClick);
    connect(&Timer1, &Countdown::secondsLeft, this, &TFrmPhoneRegAccount::Timer1Timer);
    connect(&Timer1, &Countdown::finished, this, &TFrmPhoneRegAccount::Timer1Finished);
    connect(sbOK, &QPushButton::clicked, this, &TFrmPhoneRegAccount::sbOKClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The size it is shown at from the start, so it can be centred before its first showing.
    adjustSize();
}

void TFrmPhoneRegAccount::SendRegPhoneBtnClick()
{
    // The button stays disabled while SendPhoneCode runs, so a second click cannot send again.
    // Afterwards it stays disabled only when the send succeeded; in that case Timer1Finished is
    // what enables it again.
    SendRegPhoneBtn->setEnabled(false);
    const bool sent = m_flow.SendPhoneCode(1, edID->text());
    SendRegPhoneBtn->setEnabled(!sent);
    if (!sent)
        return;
    // The label is set to 60 here so it changes at once, without waiting for a secondsLeft signal.
    Timer1.start(60);
    SendRegPhoneBtn->setText(QStringLiteral("60"));
}

void TFrmPhoneRegAccount::Timer1Timer(int secondsLeft)
{
    SendRegPhoneBtn->setText(QString::number(secondsLeft) + QStringLiteral("秒后"));
}

void TFrmPhoneRegAccount::Timer1Finished()
{
    SendRegPhoneBtn->setEnabled(true);
    // The countdown has overwritten the caption, so the original caption is read back from the
    // tooltip saved in the constructor.
    SendRegPhoneBtn->setText(SendRegPhoneBtn->toolTip());
}

bool TFrmPhoneRegAccount::CheckPhoneRegInput()
{
    // The helper focuses the field at fault, shows the text and returns false, so each check can
    // return its result directly.
    const auto refuse = [this](QLineEdit *edit, const QString &text) {
        edit->setFocus();
        m_host.ShowMessage(QStringLiteral("提示信息"), text, false);
        return false;
    };
    // The checks run in order and the first failure stops them. All of them use trimmed text, so a
    // field holding only blanks counts as empty. For example, "123" is refused by the length check
    // and "1234" passes it.
    if (edID->text().trimmed().isEmpty())
        return refuse(edID, QStringLiteral("手机号必须输入！"));
    if (edID->text().trimmed().size() <= 3)
        return refuse(edID, QStringLiteral("手机号长度必须大于11位！"));
    if (edPwd->text().trimmed().isEmpty())
        return refuse(edPwd, QStringLiteral("密码不可为空！"));
    return true;
}

void TFrmPhoneRegAccount::sbOKClick()
{
    if (!CheckPhoneRegInput())
        return;
    // The digit test runs on the untrimmed text, and only after CheckPhoneRegInput has passed.
    if (ContainsNonDigit(edID->text())) {
        m_host.ShowMessage(QStringLiteral("提示"), QStringLiteral("手机号必须是数字."), true);
        edID->setFocus();
        return;
    }
    // OK is disabled only for the duration of PhoneRegister and enabled again whatever the result.
    // On failure the dialog stays open with the input kept, so the player can correct it.
    sbOK->setEnabled(false);
    const bool done = m_flow.PhoneRegister(edID->text(), edPwd->text());
    sbOK->setEnabled(true);
    if (done)
        accept();
}

} // namespace zel

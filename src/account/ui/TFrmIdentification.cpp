/*
 * Real-name identification dialog that stays above other windows. Pressing OK first runs the
 * form's own input checks, then IdCardProblem, then hands the name and number to
 * LoginFlow::Identify, whose answer decides whether the button stays disabled, is enabled again or
 * the dialog closes. Closing the window or ending the dialog clears both edits and re-enables the
 * button, so the next showing starts empty.
 */
#include "account/ui/TFrmIdentification.h"

#include "account/AccountInput.h"
#include "account/LoginFlow.h"
#include "core/ui/DialogStyle.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zel {

TFrmIdentification::TFrmIdentification(LoginFlow &flow, LoginHost &host, const QString &appTitle, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_flow(flow), m_host(host), m_appTitle(appTitle)
{
    setObjectName(QStringLiteral("TFrmIdentification"));
    setWindowTitle(QStringLiteral("Zel工作室实名认证系统 "));
    GroupBox = new QGroupBox(QStringLiteral("实名认证"), this);
    LabelName = new QLabel(QStringLiteral("姓名"), GroupBox);
    LabelPID = new QLabel(QStringLiteral("身份证号码"), GroupBox);
    edName = new QLineEdit(GroupBox);
    edName->setObjectName(QStringLiteral("edName"));
    edPID = new QLineEdit(GroupBox);
    edPID->setObjectName(QStringLiteral("edPID"));
    sbOK = new QPushButton(QStringLiteral("确定"), this);
    sbOK->setObjectName(QStringLiteral("sbOK"));
    // As the default button, OK is pressed by Enter in either edit.
    sbOK->setDefault(true);

    auto *grid = new QGridLayout(GroupBox);
    grid->addWidget(LabelName, 0, 0);
    grid->addWidget(edName, 0, 1);
    grid->addWidget(LabelPID, 1, 0);
    grid->addWidget(edPID, 1, 1);
    auto *outer = new QGridLayout(this);
    outer->addWidget(GroupBox, 0, 0, 1, 2);
    // Only column 0 stretches, which pushes the OK button to the right edge.
    outer->setColumnStretch(0, 1);
    outer->addWidget(sbOK, 1, 1);
    ApplyDialogStyle(this, DialogLook::Account);
    resize(360, 170);
    connect(sbOK, &QPushButton::clicked, this, &TFrmIdentification::sbOKClick);
}

bool TFrmIdentification::CheckIdentInput()
{
    const auto refuse = [this](QLineEdit *edit, const QString &text) {
        edit->setFocus();
        m_host.ShowMessage(QStringLiteral("提示信息"), text, false);
        return false;
    };
    if (edName->text().trimmed().isEmpty())
        return refuse(edName, QStringLiteral("姓名必须输入！"));
    if (edPID->text().trimmed().isEmpty())
        return refuse(edPID, QStringLiteral("身份证不可为空！"));
    // The length is counted after trimming, so surrounding spaces do not affect the 18-character
    // rule.
    if (edPID->text().trimmed().size() != 18)
        return refuse(edPID, QStringLiteral("身份证长度必须为18位！"));
    return true;
}

void TFrmIdentification::sbOKClick()
{
    if (!CheckIdentInput())
        return;
    const QString name = edName->text().trimmed();
    const QString number = edPID->text().trimmed();
    if (const QString problem = IdCardProblem(number); !problem.isEmpty()) {
        m_host.ShowMessage(m_appTitle, problem, false);
        return;
    }
    // The button is disabled before Identify because its request blocks in a local event loop
    // while the window keeps handling input; a second click could otherwise start another request.
    sbOK->setEnabled(false);
    switch (m_flow.Identify(name, number)) {
    case LoginFlow::FormAfter::KeepButtonDisabled:
        break;
    case LoginFlow::FormAfter::EnableButton:
        sbOK->setEnabled(true);
        break;
    case LoginFlow::FormAfter::Close:
        close();
        break;
    }
}

void TFrmIdentification::FormClose()
{
    edName->clear();
    edPID->clear();
    sbOK->setEnabled(true);
}

void TFrmIdentification::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

// done covers accept and reject, and so the Escape key, in addition to the close path handled
// above.
void TFrmIdentification::done(int result)
{
    FormClose();
    QDialog::done(result);
}

} // namespace zel

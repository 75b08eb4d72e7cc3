#include "shell/app/AccountPanel.h"

#include "account/ui/TFrmIdentification.h"
#include "account/ui/TFrmPhoneRegAccount.h"
#include "account/ui/TFrmSmallAccount.h"
#include "core/Log.h"
#include "core/ZelError.h"
#include "shell/app/MainWindow.h"
#include "shell/app/MessagePresenter.h"
#include "shell/app/TuClientApp.h"
#include "shell/ui/controls/TuCombobox.h"
#include "shell/ui/controls/TuEdit.h"
#include "shell/ui/controls/TuMemoryPwCheckBox.h"
#include "shell/ui/controls/TuPhoneBtn.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>

namespace zel {

namespace {

const QString kPlaceholder = QStringLiteral(" 用户名/邮箱/手机号");
// 12766416 as the launcher stores colours: blue, green, red from the high byte down.
const QColor kPlaceholderColour(208, 204, 194);

void setTextColour(QComboBox *box, const QColor &colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Text, colour);
    box->setPalette(p);
    if (QLineEdit *edit = box->lineEdit())
        edit->setPalette(p);
}

} // namespace

AccountPanel::AccountPanel(TuClientApp &app)
    : m_app(app), m_store([&app] { return GameIniFileName(app.globals()); }),
      m_login(app.globals(), *this, app.boLoginSucess, app.FboPhoneLogin),
      m_start(app.globals(), *this, app.boLoginSucess), m_exit([] { QCoreApplication::quit(); })
{}

AccountPanel::~AccountPanel()
{
    delete m_phoneRegister;
    delete m_identification;
}

void AccountPanel::wireAccountBox(TuCombobox *box)
{
    connect(box, &QComboBox::activated, this, [this] { CombboxChange(true); });
    if (box->lineEdit())
        connect(box->lineEdit(), &QLineEdit::textEdited, this, [this] { CombboxChange(false); });
    box->installEventFilter(this);
}

void AccountPanel::wirePhoneButton(TuPhoneBtn *button)
{
    connect(button, &QPushButton::pressed, this, &AccountPanel::PhoneLbMouseDown);
}

bool AccountPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A box in its destructor is no longer a TuCombobox; its last focus events are not ours.
    auto *box = qobject_cast<TuCombobox *>(watched);
    if (box && box == m_app.UserNameCombobox) {
        if (event->type() == QEvent::FocusIn)
            CombboxOnEnter();
        else if (event->type() == QEvent::FocusOut)
            CombboxOnExit();
    }
    return QObject::eventFilter(watched, event);
}

void AccountPanel::StartGame()
{
    // A login waits in a nested event loop; a second press meanwhile must not start another.
    // The login's own call once it succeeded does go through: that one starts the game.
    if (m_starting && !m_app.boLoginSucess)
        return;
    m_starting = true;
    m_start.StartGame();
    m_starting = false;
}

void AccountPanel::ShowPhoneRegister()
{
    if (!m_phoneRegister) {
        m_phoneRegister = new TFrmPhoneRegAccount(m_login, *this, m_app.FMainForm);
        m_phoneRegister->setWindowFlag(Qt::Window);
    }
    m_app.CentreOverMainForm(m_phoneRegister);
    m_phoneRegister->show();
    m_phoneRegister->raise();
}

void AccountPanel::ShowChangePasswordHelp()
{
    ShowMessage(QStringLiteral("提示"), QStringLiteral("修改密码请前往游戏官网或联系客服。"), false);
}

void AccountPanel::ShowGetBackPasswordHelp()
{
    ShowMessage(QStringLiteral("提示"),
                QStringLiteral("找回密码请前往游戏官网或联系客服；手机账号可直接用短信验证码登录。"), false);
}

void AccountPanel::ShowIdentification()
{
    if (!m_identification) {
        m_identification =
            new TFrmIdentification(m_login, *this, m_app.globals().g_sAppTitle, m_app.FMainForm);
        m_identification->setWindowFlag(Qt::Window);
    }
    m_app.CentreOverMainForm(m_identification);
    m_identification->show();
    m_identification->raise();
}

void AccountPanel::SelectSubAccount(const QList<SubAccount> &accounts)
{
    TFrmSmallAccount dialog(m_login, m_app.FMainForm);
    dialog.setWindowFlag(Qt::Window);
    m_app.CentreOverMainForm(&dialog);
    dialog.SelectSmaillAccount(accounts);
    dialog.exec();
}

void AccountPanel::PhoneLbMouseDown()
{
    const QString phone = m_app.EditID             ? m_app.EditID->text()
                          : m_app.UserNameCombobox ? m_app.UserNameCombobox->currentText()
                                                   : QString();
    // The request waits in a nested event loop: the button stays off meanwhile so that a second
    // press asks for no second code. Once sent, the countdown keeps it off.
    const QPointer<TuPhoneBtn> button = m_app.PhoneBtn;
    if (button)
        button->setEnabled(false);
    const bool sent = m_login.SendPhoneCode(5, phone);
    if (button && !sent)
        button->setEnabled(true);
}

bool AccountPanel::StartPhoneCountdown()
{
    if (!m_app.PhoneBtn)
        return false;
    m_app.PhoneBtn->setEnabled(false);
    m_app.PhoneBtn->setText(QStringLiteral("60"));
    m_app.startSmsCountdown();
    return true;
}

QString AccountPanel::AccountText()
{
    if (m_app.EditID)
        return m_app.EditID->text();
    return m_app.UserNameCombobox ? m_app.UserNameCombobox->currentText() : QString();
}

QString AccountPanel::PasswordText()
{
    return m_app.EditPW ? m_app.EditPW->text() : QString();
}

bool AccountPanel::SendLogin(const QString &account, const QString &password)
{
    return m_login.SendLogin(account, password);
}

void AccountPanel::SavePW(const QString &account, const QString &password)
{
    if (!m_app.FMainForm)
        return;
    for (QWidget *w : m_app.FMainForm->components())
        if (auto *box = qobject_cast<TuMemoryPwCheckBox *>(w))
            m_store.SavLoginInfm(account, password, box->isChecked() ? 1 : 2,
                                 m_app.globals().g_LinkServerNode);
}

void AccountPanel::fillAccountBoxes(const QList<AccountRecord> &records)
{
    if (!m_app.FMainForm)
        return;
    for (QWidget *w : m_app.FMainForm->components()) {
        auto *box = qobject_cast<TuCombobox *>(w);
        if (!box)
            continue;
        const QString text = box->currentText();
        box->clear();
        for (const AccountRecord &r : records)
            box->addItem(r.acount);
        box->setCurrentIndex(-1);
        box->setEditText(text);
    }
}

QString AccountPanel::GetRememberedServerId()
{
    QString result = QStringLiteral("0");
    if (!m_store.hasSection())
        return result;
    const QList<AccountRecord> records = m_store.readRepaired();
    if (records.isEmpty())
        return result;
    Globals &g = m_app.globals();
    if (m_app.UserNameCombobox)
        m_app.UserNameCombobox->setEditText(g.g_sDefaultAccount);
    for (const AccountRecord &r : records) {
        if (r.acount != g.g_sDefaultAccount)
            continue;
        g.g_LinkServerNode = {r.ResolutionRatio, r.comBoxInfo, r.gSrvid};
        result = r.gSrvid;
    }
    return result;
}

void AccountPanel::LoadRememberedAccounts()
{
    if (!m_store.hasSection())
        return;
    QList<AccountRecord> records;
    try {
        records = m_store.readRepaired();
    } catch (const ZelError &) {
        return;
    }
    if (records.isEmpty())
        return;
    Globals &g = m_app.globals();
    if (m_app.UserNameCombobox)
        m_app.UserNameCombobox->setEditText(g.g_sDefaultAccount);
    for (const AccountRecord &r : records) {
        if (r.acount != g.g_sDefaultAccount)
            continue;
        if (m_app.EditPW)
            m_app.EditPW->setText(r.Pw);
        g.g_LinkServerNode = {r.ResolutionRatio, r.comBoxInfo, r.gSrvid};
        if (m_app.check1)
            m_app.check1->setChecked(m_app.EditPW && !m_app.EditPW->text().isEmpty());
    }
    fillAccountBoxes(records);
}

void AccountPanel::CombboxChange(bool picked)
{
    TuCombobox *box = m_app.UserNameCombobox;
    if (!box)
        return;
    if (box->currentText().isEmpty() && m_app.EditPW)
        m_app.EditPW->clear();
    if (picked && box->currentIndex() >= 0)
        box->setEditText(box->itemText(box->currentIndex()));
    WriteLog(QStringLiteral("多账号登录切换密码 %1").arg(m_app.globals().g_sResolution));
    std::optional<QList<AccountRecord>> records;
    try {
        records = m_store.readPlain();
    } catch (const ZelError &) {
        return;
    }
    if (!records)
        return;
    const QString text = box->currentText();
    for (const AccountRecord &r : *records) {
        if (r.acount != text)
            continue;
        if (m_app.EditPW)
            m_app.EditPW->setText(r.Pw);
        m_app.globals().g_LinkServerNode = {r.ResolutionRatio, r.comBoxInfo, r.gSrvid};
        if (!text.isEmpty())
            m_app.serverView().FillServerView();
        if (m_app.check1)
            m_app.check1->setChecked(m_app.EditPW && !m_app.EditPW->text().isEmpty());
        m_app.FconnectNodeTimer.start();
    }
}

void AccountPanel::setPlaceholder(TuCombobox *box)
{
    box->setEditText(kPlaceholder);
    setTextColour(box, kPlaceholderColour);
}

void AccountPanel::CombboxOnEnter()
{
    if (m_app.UserNameCombobox)
        setTextColour(m_app.UserNameCombobox, Qt::black);
}

void AccountPanel::CombboxOnExit()
{
    if (m_app.UserNameCombobox && m_app.UserNameCombobox->currentText().isEmpty())
        setPlaceholder(m_app.UserNameCombobox);
}

void AccountPanel::imageOnclink()
{
    if (!m_app.messages().ask(QStringLiteral("清除提示！"), QStringLiteral("是否删除当前的账号信息！")))
        return;
    QString text;
    if (m_app.FMainForm) {
        for (QWidget *w : m_app.FMainForm->components()) {
            if (auto *box = qobject_cast<TuCombobox *>(w)) {
                text = box->currentText();
                box->clear();
                box->setEditText(text);
            }
        }
    }
    const std::optional<QList<AccountRecord>> left = m_store.removeAccount(text);
    if (!left)
        return;
    if (m_app.EditPW)
        m_app.EditPW->clear();
    if (m_app.check1)
        m_app.check1->setChecked(false);
    fillAccountBoxes(*left);
    if (m_app.UserNameCombobox)
        setPlaceholder(m_app.UserNameCombobox);
}

void AccountPanel::ShowMessage(const QString &caption, const QString &text, bool errorIcon)
{
    m_app.ShowMessage(caption, text, errorIcon);
}

void AccountPanel::OpenURL(const QString &address)
{
    m_app.OpenURL(address);
}

TZelGameSdk *AccountPanel::GameSdk()
{
    return m_app.gameSdk();
}

QString AccountPanel::VerifyUrl()
{
    return m_app.serverInfo().Modinfo.verifyUrl();
}

void AccountPanel::Print(TMessageType type, const QString &message)
{
    m_app.Print(type, message);
}

int AccountPanel::MaxClient()
{
    return m_app.serverInfo().MaxClient;
}

ResourceValues AccountPanel::Resources()
{
    const TSrvlist &list = m_app.serverInfo().Srvlist;
    return {list.FgmPcResURL, list.FgmResVerWin, list.FresURL_win, list.FresVerPc};
}

void AccountPanel::ExitLauncher()
{
    m_exit();
}

} // namespace zel

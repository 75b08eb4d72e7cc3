/*
 * Implements the account area. setControls takes the skin's widgets as QPointers, so a widget
 * destroyed elsewhere reads as null, and wires their signals to the handlers below. Login, SMS
 * codes and sub-account choice go through m_login, which calls back into this object's LoginHost
 * methods. Starting goes through m_start, and remembered accounts go through m_store.
 * m_loginSucess and m_phoneLogin are handed to the flows at construction and are never assigned in
 * this file. Messages, dialog placement and server lists are passed on to the AccountPanelHost.
 */
#include "shell/app/AccountPanel.h"

#include "account/ui/TFrmIdentification.h"
#include "account/ui/TFrmPhoneRegAccount.h"
#include "account/ui/TFrmSmallAccount.h"
#include "core/Log.h"
#include "core/ZelError.h"
#include "shell/ui/SkinBuilder.h"
#include "shell/ui/controls/TuCombobox.h"
#include "shell/ui/controls/TuEdit.h"
#include "shell/ui/controls/TuImageButton.h"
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

// The editable box's line edit gets the palette too, since the typed text is shown there.
void setTextColour(QComboBox *box, const QColor &colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Text, colour);
    box->setPalette(p);
    if (QLineEdit *edit = box->lineEdit())
        edit->setPalette(p);
}

} // namespace

// m_loginSucess and m_phoneLogin are declared before m_login and m_start, so they are initialized
// before being passed to them. Keep that member order.
AccountPanel::AccountPanel(Globals &globals, AccountPanelHost &host, Countdown::Clock clock)
    : m_globals(globals), m_host(host), m_countdown(std::move(clock)),
      m_store([&globals] { return GameIniFileName(globals); }), m_login(globals, *this, m_loginSucess, m_phoneLogin),
      m_start(globals, *this, m_loginSucess), m_exit([] { QCoreApplication::quit(); })
{
    // The pointer is checked on every tick because the button may be gone by the time the
    // countdown fires.
    connect(&m_countdown, &Countdown::secondsLeft, this, [this](int seconds) {
        if (m_phoneButton)
            m_phoneButton->setText(QString::number(seconds) + QStringLiteral("秒后"));
    });
    connect(&m_countdown, &Countdown::finished, this, [this] {
        if (m_phoneButton) {
            m_phoneButton->setEnabled(true);
            // When the count ends, the button takes back its skin hint as its label.
            m_phoneButton->setText(SkinHint(m_phoneButton));
        }
    });
}

AccountPanel::~AccountPanel()
{
    // Both dialogs have the host's window as parent. If that parent already destroyed one, its
    // QPointer reads null and deleting null does nothing.
    delete m_phoneRegister;
    delete m_identification;
}

void AccountPanel::setControls(const SkinControls &controls)
{
    // Where the skin has several controls of one kind, the last one is read and written. The all<>
    // lists serve only steps that must fill, clear or save every box.
    m_accountEdit = controls.last<TuIDEdit>();
    m_passwordEdit = controls.last<TuPWEdit>();
    m_accountBox = controls.last<TuCombobox>();
    m_accountBoxes = Guarded(controls.all<TuCombobox>());
    m_remember = controls.last<TuMemoryPwCheckBox>();
    m_rememberBoxes = Guarded(controls.all<TuMemoryPwCheckBox>());
    m_phoneButton = controls.last<TuPhoneBtn>();
    for (TuCombobox *box : controls.all<TuCombobox>()) {
        // activated means a pick from the list and textEdited means typing; CombboxChange is told
        // which one happened.
        connect(box, &QComboBox::activated, this, [this] { CombboxChange(true); });
        if (box->lineEdit())
            connect(box->lineEdit(), &QLineEdit::textEdited, this, [this] { CombboxChange(false); });
        // Every box gets the filter, but eventFilter reacts only for m_accountBox.
        box->installEventFilter(this);
    }
    for (TuDwonDropButton *button : controls.all<TuDwonDropButton>())
        button->setOnClick([this] { imageOnclink(); });
    for (TuPhoneBtn *button : controls.all<TuPhoneBtn>())
        connect(button, &QPushButton::pressed, this, &AccountPanel::PhoneLbMouseDown);
    // Tab moves from the account control to the password box, preferring the edit over the combo
    // box.
    if (m_accountEdit && m_passwordEdit)
        QWidget::setTabOrder(m_accountEdit, m_passwordEdit);
    else if (m_accountBox && m_passwordEdit)
        QWidget::setTabOrder(m_accountBox, m_passwordEdit);
}

TuEdit *AccountPanel::accountEdit() const
{
    return m_accountEdit;
}

TuEdit *AccountPanel::passwordEdit() const
{
    return m_passwordEdit;
}

TuCombobox *AccountPanel::accountBox() const
{
    return m_accountBox;
}

TuMemoryPwCheckBox *AccountPanel::rememberBox() const
{
    return m_remember;
}

TuPhoneBtn *AccountPanel::phoneButton() const
{
    return m_phoneButton;
}

void AccountPanel::ShowDefaultAccount()
{
    // Only the edit field is filled here; a skin with just a combo box gets the account from
    // LoadRememberedAccounts.
    if (m_accountEdit && !m_globals.g_sDefaultAccount.isEmpty()) {
        m_accountEdit->SetHelpText(QString());
        m_accountEdit->setText(m_globals.g_sDefaultAccount);
    }
}

void AccountPanel::SwitchCountdown(bool on)
{
    // A count already running is left alone, so switching on during a 60-second wait neither
    // restarts nor shortens it.
    if (!on)
        m_countdown.stop();
    else if (!m_countdown.isActive())
        m_countdown.start(0);
}

bool AccountPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A box in its destructor is no longer a TuCombobox; its last focus events are not ours.
    auto *box = qobject_cast<TuCombobox *>(watched);
    if (box && box == m_accountBox) {
        if (event->type() == QEvent::FocusIn)
            CombboxOnEnter();
        else if (event->type() == QEvent::FocusOut)
            CombboxOnExit();
    }
    // Events are never consumed, so the box still gets its own focus handling.
    return QObject::eventFilter(watched, event);
}

void AccountPanel::StartGame()
{
    // A login waits in a nested event loop; a second press meanwhile must not start another.
    // The login's own call once it succeeded does go through: that one starts the game.
    if (m_starting && !m_loginSucess)
        return;
    // The guard holds only while m_start.StartGame runs, including any nested loop inside it.
    m_starting = true;
    m_start.StartGame();
    m_starting = false;
}

void AccountPanel::ShowPhoneRegister()
{
    // The dialog is created on first use and kept; later calls only recentre, show and raise the
    // same instance.
    if (!m_phoneRegister) {
        m_phoneRegister = new TFrmPhoneRegAccount(m_login, *this, m_host.DialogParent());
        // Qt::Window makes it a top-level window while the parent still owns it.
        m_phoneRegister->setWindowFlag(Qt::Window);
    }
    m_host.CentreOverMainForm(m_phoneRegister);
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
            new TFrmIdentification(m_login, *this, m_globals.g_sAppTitle, m_host.DialogParent());
        m_identification->setWindowFlag(Qt::Window);
    }
    m_host.CentreOverMainForm(m_identification);
    m_identification->show();
    m_identification->raise();
}

void AccountPanel::SelectSubAccount(const QList<SubAccount> &accounts)
{
    // The dialog lives on the stack and runs modally, so each call builds a fresh one that is gone
    // once exec returns.
    TFrmSmallAccount dialog(m_login, m_host.DialogParent());
    dialog.setWindowFlag(Qt::Window);
    m_host.CentreOverMainForm(&dialog);
    dialog.SelectSmaillAccount(accounts);
    dialog.exec();
}

void AccountPanel::PhoneLbMouseDown()
{
    // Reads the same source as AccountText: the edit first, then the box.
    const QString phone = m_accountEdit ? m_accountEdit->text()
                          : m_accountBox ? m_accountBox->currentText()
                                         : QString();
    // The request waits in a nested event loop: the button stays off meanwhile so that a second
    // press asks for no second code. Once sent, the countdown keeps it off.
    const QPointer<TuPhoneBtn> button = m_phoneButton;
    // The QPointer copy guards against the button being destroyed or m_phoneButton being replaced
    // during the nested loop.
    if (button)
        button->setEnabled(false);
    const bool sent = m_login.SendPhoneCode(5, phone);
    if (button && !sent)
        button->setEnabled(true);
}

bool AccountPanel::StartPhoneCountdown()
{
    // Without an SMS button this returns false and no countdown runs.
    if (!m_phoneButton)
        return false;
    m_phoneButton->setEnabled(false);
    m_phoneButton->setText(QStringLiteral("60"));
    // The "60" label shows at once; each secondsLeft signal replaces it afterwards.
    m_countdown.start(60);
    return true;
}

QString AccountPanel::AccountText()
{
    if (m_accountEdit)
        return m_accountEdit->text();
    return m_accountBox ? m_accountBox->currentText() : QString();
}

QString AccountPanel::PasswordText()
{
    return m_passwordEdit ? m_passwordEdit->text() : QString();
}

bool AccountPanel::SendLogin(const QString &account, const QString &password)
{
    return m_login.SendLogin(account, password);
}

void AccountPanel::SavePW(const QString &account, const QString &password)
{
    // Saves once per live remember box, each time with that box's state: 1 if checked, 2 if not.
    // With no remember box nothing is saved.
    for (TuMemoryPwCheckBox *box : std::as_const(m_rememberBoxes))
        if (box)
            m_store.SavLoginInfm(account, password, box->isChecked() ? 1 : 2, m_globals.g_LinkServerNode);
}

void AccountPanel::fillAccountBoxes(const QList<AccountRecord> &records)
{
    // The typed text is read before clear() and put back after setCurrentIndex(-1), so rebuilding
    // the list keeps what the player typed and selects no entry.
    for (TuCombobox *box : std::as_const(m_accountBoxes)) {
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
    // "0" is the result when there is no section, no records or no record for the default account.
    // Unlike in LoadRememberedAccounts, a ZelError from readRepaired is not caught here.
    QString result = QStringLiteral("0");
    if (!m_store.hasSection())
        return result;
    const QList<AccountRecord> records = m_store.readRepaired();
    if (records.isEmpty())
        return result;
    Globals &g = m_globals;
    if (m_accountBox)
        m_accountBox->setEditText(g.g_sDefaultAccount);
    for (const AccountRecord &r : records) {
        if (r.acount != g.g_sDefaultAccount)
            continue;
        // The match also becomes the global server node; if several records share the account, the
        // last one wins.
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
        // A store that cannot be read leaves every control as it was.
        records = m_store.readRepaired();
    } catch (const ZelError &) {
        return;
    }
    if (records.isEmpty())
        return;
    Globals &g = m_globals;
    if (m_accountBox)
        m_accountBox->setEditText(g.g_sDefaultAccount);
    for (const AccountRecord &r : records) {
        if (r.acount != g.g_sDefaultAccount)
            continue;
        if (m_passwordEdit)
            m_passwordEdit->setText(r.Pw);
        g.g_LinkServerNode = {r.ResolutionRatio, r.comBoxInfo, r.gSrvid};
        // The box is checked exactly when the record put a non-empty password in the password
        // field.
        if (m_remember)
            m_remember->setChecked(m_passwordEdit && !m_passwordEdit->text().isEmpty());
    }
    fillAccountBoxes(records);
}

void AccountPanel::CombboxChange(bool picked)
{
    TuCombobox *box = m_accountBox;
    if (!box)
        return;
    // Emptying the account also empties the password, even if nothing is read further down.
    if (box->currentText().isEmpty() && m_passwordEdit)
        m_passwordEdit->clear();
    // After a pick, the edit text becomes the chosen item, so the lookup below matches on the full
    // account name.
    if (picked && box->currentIndex() >= 0)
        box->setEditText(box->itemText(box->currentIndex()));
    WriteLog(QStringLiteral("多账号登录切换密码 %1").arg(m_globals.g_sResolution));
    std::optional<QList<AccountRecord>> records;
    try {
        // A nullopt or a ZelError stops here, leaving the password and the server node as they
        // stand.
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
        if (m_passwordEdit)
            m_passwordEdit->setText(r.Pw);
        m_globals.g_LinkServerNode = {r.ResolutionRatio, r.comBoxInfo, r.gSrvid};
        // Server lists are refreshed only for a non-empty account, while the connect timer is
        // armed for every matching record.
        if (!text.isEmpty())
            m_host.FillView();
        if (m_remember)
            m_remember->setChecked(m_passwordEdit && !m_passwordEdit->text().isEmpty());
        m_host.ArmConnectTimer();
    }
}

void AccountPanel::setPlaceholder(TuCombobox *box)
{
    // The placeholder is real edit text, so currentText() returns it until the player changes it;
    // CombboxOnEnter only restores the colour.
    box->setEditText(kPlaceholder);
    setTextColour(box, kPlaceholderColour);
}

void AccountPanel::CombboxOnEnter()
{
    if (m_accountBox)
        setTextColour(m_accountBox, Qt::black);
}

void AccountPanel::CombboxOnExit()
{
    if (m_accountBox && m_accountBox->currentText().isEmpty())
        setPlaceholder(m_accountBox);
}

void AccountPanel::imageOnclink()
{
    // Nothing changes if the player declines.
    if (!m_host.Ask(QStringLiteral("清除提示！"), QStringLiteral("是否删除当前的账号信息！")))
        return;
    QString text;
    // Each box is cleared but keeps its typed text. text ends as the last live box's text, and
    // that one account is removed; with no live box it stays empty.
    for (TuCombobox *box : std::as_const(m_accountBoxes)) {
        if (box) {
            text = box->currentText();
            box->clear();
            box->setEditText(text);
        }
    }
    // A nullopt leaves the boxes without items, while the password and remember box stay
    // untouched.
    const std::optional<QList<AccountRecord>> left = m_store.removeAccount(text);
    if (!left)
        return;
    if (m_passwordEdit)
        m_passwordEdit->clear();
    if (m_remember)
        m_remember->setChecked(false);
    // The remaining accounts refill every box, and the main box then shows the placeholder.
    fillAccountBoxes(*left);
    if (m_accountBox)
        setPlaceholder(m_accountBox);
}

void AccountPanel::ShowMessage(const QString &caption, const QString &text, bool errorIcon)
{
    m_host.ShowMessage(caption, text, errorIcon);
}

void AccountPanel::OpenURL(const QString &address)
{
    m_host.OpenURL(address);
}

TZelGameSdk *AccountPanel::GameSdk()
{
    return m_host.GameSdk();
}

QString AccountPanel::VerifyUrl()
{
    return m_host.Servers().Modinfo.verifyUrl();
}

void AccountPanel::Print(TMessageType type, const QString &message)
{
    m_host.Print(type, message);
}

int AccountPanel::MaxClient()
{
    return m_host.Servers().MaxClient;
}

ResourceValues AccountPanel::Resources()
{
    const TSrvlist &list = m_host.Servers().Srvlist;
    // Read from the host's server list on every call; nothing is cached here.
    return {list.FgmPcResURL, list.FgmResVerWin, list.FresURL_win, list.FresVerPc};
}

void AccountPanel::ExitLauncher()
{
    // Quits the application unless setLauncherExit replaced m_exit.
    m_exit();
}

} // namespace zel

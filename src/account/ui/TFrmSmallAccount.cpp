/*
 * A dialog that stays on top and lists the sub-accounts a login offered. SelectSmaillAccount shows
 * each sub-account's nickname and keeps its small_id as item data. Changing the current row writes
 * that id as text into the login flow's shared state, g_sSecAccountId. The button, a double-click
 * or Enter in the list then passes the stored id to LoginFlow::GotoSecLogin, and the dialog
 * accepts only when that succeeds. Destroying the dialog tells the flow through
 * SubAccountDialogClosed.
 */
#include "account/ui/TFrmSmallAccount.h"

#include "core/ui/DialogStyle.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zel {

TFrmSmallAccount::TFrmSmallAccount(LoginFlow &flow, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), m_flow(flow)
{
    setObjectName(QStringLiteral("TFrmSmallAccount"));
    setWindowTitle(QStringLiteral("可用账号选择"));
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    Button1 = new QPushButton(QStringLiteral("确认登录游戏"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(Button1);
    ApplyDialogStyle(this, DialogLook::Account);
    resize(260, 240);
    // The filter lets Enter in the list start the login through eventFilter.
    ListBox1->installEventFilter(this);
    connect(ListBox1, &QListWidget::currentRowChanged, this, &TFrmSmallAccount::ListBox1Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &TFrmSmallAccount::GotoSecLogin);
    connect(Button1, &QPushButton::clicked, this, &TFrmSmallAccount::GotoSecLogin);
}

TFrmSmallAccount::~TFrmSmallAccount()
{
    // The flow is notified whichever way the dialog ends: accepted, rejected or destroyed with its
    // parent.
    m_flow.SubAccountDialogClosed();
}

void TFrmSmallAccount::SelectSmaillAccount(const QList<SubAccount> &StrList)
{
    ListBox1->clear();
    for (const SubAccount &account : StrList) {
        auto *item = new QListWidgetItem(account.nickname, ListBox1);
        item->setData(Qt::UserRole, account.small_id);
        item->setSizeHint(QSize(0, 20));
    }
    // The explicit call also covers the case where setting row 0 signals no change. On an empty
    // list there is no current item, so g_sSecAccountId keeps its previous value.
    if (ListBox1->count() > 0)
        ListBox1->setCurrentRow(0);
    ListBox1Click();
}

void TFrmSmallAccount::ListBox1Click()
{
    if (const QListWidgetItem *item = ListBox1->currentItem())
        m_flow.state().g_sSecAccountId = QString::number(item->data(Qt::UserRole).toInt());
}

void TFrmSmallAccount::GotoSecLogin()
{
    Button1->setEnabled(false);
    const bool done = m_flow.GotoSecLogin(m_flow.state().g_sSecAccountId);
    Button1->setEnabled(true);
    if (done)
        accept();
}

bool TFrmSmallAccount::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListBox1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter is consumed only when a row is current. Otherwise the key passes on to the default
        // handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ListBox1->currentItem()) {
            GotoSecLogin();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zel

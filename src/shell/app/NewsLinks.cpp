/*
 * Collects the skin's browsers and URL buttons, notes the home, pay and contact addresses, and on
 * Navigate loads each browser's page and enables only the buttons that have an address.
 */
#include "shell/app/NewsLinks.h"

#include "core/Log.h"
#include "shell/ui/controls/TuImageButton.h"
#include "shell/ui/controls/TuWebBrowser.h"

#include <QDateTime>
#include <QLocale>

namespace zel {

void NewsLinks::setControls(const SkinControls &controls)
{
    // Held as guarded pointers, so Navigate skips controls that have been destroyed since.
    m_browsers = Guarded(controls.all<TuWebBrowser>());
    m_buttons = Guarded(controls.all<TuURLButton>());
    // When several buttons name the same kind, the last one's address is kept.
    for (TuURLButton *button : controls.all<TuURLButton>()) {
        switch (button->URLKind()) {
        case TuURLKind::ukHomePage:
            m_homePage = button->URL();
            WriteLog(QStringLiteral("sHomePage (%1)").arg(button->URL()));
            break;
        case TuURLKind::ukPayPage:
            m_payPage = button->URL();
            WriteLog(QStringLiteral("sPayPage (%1)").arg(button->URL()));
            break;
        case TuURLKind::ukContactPage:
            m_contactPage = button->URL();
            WriteLog(QStringLiteral("sContactPage (%1)").arg(button->URL()));
            break;
        case TuURLKind::ukCustom:
            break;
        }
    }
}

void NewsLinks::Navigate()
{
    WriteLog(QStringLiteral("开始载入游戏官网 %1")
                 .arg(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)));
    for (const QPointer<TuWebBrowser> &browser : std::as_const(m_browsers))
        if (browser)
            browser->navigate(QUrl::fromUserInput(browser->OpenUrl()));
    for (const QPointer<TuURLButton> &button : std::as_const(m_buttons))
        if (button)
            button->setEnabled(!button->URL().isEmpty());
}

} // namespace zel

#pragma once

#include "shell/app/SkinControls.h"

#include <QPointer>
#include <QString>

namespace zel {

class TuURLButton;
class TuWebBrowser;

// The news pane and the page buttons: the browsers open their pages once the catalogue is in,
// a page button works once it has an address, and the home, pay and contact pages are known
// by the buttons that name their kind.
class NewsLinks {
public:
    void setControls(const SkinControls &controls);
    void Navigate();

    const QString &homePage() const { return m_homePage; }
    const QString &payPage() const { return m_payPage; }
    const QString &contactPage() const { return m_contactPage; }

private:
    QList<QPointer<TuWebBrowser>> m_browsers;
    QList<QPointer<TuURLButton>> m_buttons;
    QString m_homePage, m_payPage, m_contactPage;
};

} // namespace zel

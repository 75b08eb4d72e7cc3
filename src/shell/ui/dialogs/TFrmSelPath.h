#pragma once

#include "core/Globals.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace zel {

// Asks the system's folder browser for a folder: Title above it, the browse starting at Root
// when given, Folder preselected when it names an existing folder. True with the chosen folder
// in Folder; false when the player cancelled.
bool BrowseForFolder(const QString &Title, const QString &Root, QString &Folder, QWidget *owner);

// Chooses the game directory: the default one below FDefaultPath, or a folder the player picks.
// The chosen directory ends with a separator, as every other user of g_sFenPath expects.
class TFrmSelPath : public QDialog {
    Q_OBJECT
public:
    using FolderBrowser =
        std::function<bool(const QString &title, const QString &root, QString &folder, QWidget *owner)>;

    explicit TFrmSelPath(Globals &globals, QWidget *parent = nullptr,
                         FolderBrowser browser = BrowseForFolder);

    void btndefaultClick();
    void btnselpathClick();

    QString FDefaultPath;
    QLabel *lbpath;
    QPushButton *btndefault;
    QPushButton *btnselpath;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString defaultDirectory() const;

    Globals &m_globals;
    FolderBrowser m_browser;
};

} // namespace zel

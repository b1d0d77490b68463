/*
 * Opens the user guide in a read-only text browser, in a separate window parented to the caller's.
 * open() first reuses a window the owner already has, then looks for the guide file, and creates a
 * window only when the file exists.
 */
#include "settings_ui/HelpWindow.h"

#include "settings/BuildSettings.h"
#include "startup/MessageBox.h"
#include "startup/Module1.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

const QString HelpWindow::GuideMissing = QStringLiteral("لم يوجد دليل الاستخدام في الملف %1");

QString HelpWindow::guidePath()
{
    const QString built = QString::fromUtf8(ZORVAT_GUIDE_BUILT);
    if (QFileInfo(built).isFile())
        return built;
    return QString::fromUtf8(ZORVAT_GUIDE_INSTALLED);
}

void HelpWindow::open(QWidget* owner)
{
    // The owner's direct children are the only record of an open guide: closing the window deletes
    // it, so the search then finds nothing and a new one is made.
    if (auto* shown = owner->findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly)) {
        shown->show();
        shown->raise();
        shown->activateWindow();
        return;
    }
    const QString path = guidePath();
    if (!QFileInfo(path).isFile()) {
        MessageBox::show(owner, GuideMissing.arg(path), Module1::AppTitle, MessageBox::Icon::Warning);
        return;
    }
    auto* window = new HelpWindow(path, owner);
    window->show();
}

HelpWindow::HelpWindow(const QString& path, QWidget* owner)
    : QWidget(owner, Qt::Window)
    , m_text(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setLayoutDirection(Qt::RightToLeft);
    m_text->setObjectName(QStringLiteral("HelpText"));
    // Links to the web open in the browser, where there is one; the guide's own anchors stay here.
    m_text->setOpenExternalLinks(true);
    m_text->setSource(QUrl::fromLocalFile(path));
    const QString title = m_text->documentTitle();
    setWindowTitle(title.isEmpty() ? Module1::AppTitle : title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
    // Most of the free area, inside it with its frame on small screens too.
    const QRect available = owner->screen() ? owner->screen()->availableGeometry() : QRect(0, 0, 800, 600);
    // On a free area of 1366 by 728 this gives 760 by 648. The 40 added to the height below moves
    // the window up by 20, to leave room for its title bar.
    resize(qMin(760, available.width() - 40), qMin(700, available.height() - 80));
    move(available.center() - QPoint(width() / 2, (height() + 40) / 2));
}

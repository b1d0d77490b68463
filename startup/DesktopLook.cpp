#include "startup/DesktopLook.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPalette>
#include <QTranslator>

namespace {
bool applied = false;
bool translated = false;

// Grey enough to read as disabled, dark enough to read (5:1 on the window's light grey).
const QColor DisabledText(100, 100, 100);
// The selection colour, dark enough for white text (7:1).
const QColor Selection(0, 90, 160);
} // namespace

void DesktopLook::apply()
{
    if (applied)
        return;
    applied = true;

    // Owned by the application for the rest of the process.
    auto* qtTexts = new QTranslator(qApp);
    translated = qtTexts->load(QLocale(QLocale::Arabic), QStringLiteral("qtbase"), QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (translated)
        QCoreApplication::installTranslator(qtTexts);
    else
        delete qtTexts;

    QPalette palette = QApplication::palette();
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, DisabledText);
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        palette.setColor(group, QPalette::Highlight, Selection);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    QApplication::setPalette(palette);
}

bool DesktopLook::arabicTexts()
{
    return translated;
}

#pragma once

#include <QWidget>

class QTextBrowser;

// The Arabic user guide (the README's user part, made into HTML when the program is built),
// shown right to left in a window of its own above the settings window. A browser is not
// needed. One window per owner: asked again, it comes to the front.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    static const QString GuideMissing;

    // The guide: in the build tree of a source build, else where the package installs it. The
    // installed place when neither exists.
    static QString guidePath();
    // Shows the guide above `owner`; a box says where it was looked for when it is missing.
    static void open(QWidget* owner);

    QTextBrowser* text() const { return m_text; }

private:
    HelpWindow(const QString& path, QWidget* owner);

    QTextBrowser* m_text;
};

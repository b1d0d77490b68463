// Build-time tool: turns the README's Arabic user part (everything before the English guide)
// into the HTML page that the settings window's help button shows, right to left. Qt's own
// Markdown reader does it, so the build needs nothing beyond Qt.
//
// usage: zorvat-guide README.md OUTPUT.html

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>

namespace {
const QString EnglishGuide = QStringLiteral("## User guide (English)");

// The user part: the lines before the English guide, without the HTML lines that only tell a
// Markdown viewer to lay it out right to left (the page does that itself), and without the
// screenshots, which live in the source tree and not beside the installed page.
QString arabicPart(const QString& readme, QString* title)
{
    QStringList kept;
    for (const QString& line : readme.split(QLatin1Char('\n'))) {
        if (line.startsWith(EnglishGuide))
            break;
        if (line.startsWith(QLatin1String("<div")) || line.startsWith(QLatin1String("</div"))
            || line.startsWith(QLatin1String("![")))
            continue;
        if (title->isEmpty() && line.startsWith(QLatin1String("# ")))
            *title = line.mid(2).trimmed();
        kept.append(line);
    }
    return kept.join(QLatin1Char('\n'));
}
} // namespace

int main(int argc, char* argv[])
{
    // No display is needed to lay out a document.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream err(stderr);
    if (args.size() != 2) {
        err << "usage: zorvat-guide README.md OUTPUT.html\n";
        return 2;
    }
    QFile readme(args.at(0));
    if (!readme.open(QIODevice::ReadOnly)) {
        err << "zorvat-guide: cannot read " << args.at(0) << ": " << readme.errorString() << '\n';
        return 1;
    }
    QString title;
    const QString part = arabicPart(QString::fromUtf8(readme.readAll()), &title);
    if (title.isEmpty()) {
        err << "zorvat-guide: " << args.at(0) << " has no title line before the English guide\n";
        return 1;
    }

    QTextDocument document;
    document.setMarkdown(part, QTextDocument::MarkdownDialectGitHub);
    document.setMetaInformation(QTextDocument::DocumentTitle, title);
    // Every paragraph reads right to left; commands and paths in code blocks stay left to right.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setLayoutDirection(format.nonBreakableLines() ? Qt::LeftToRight : Qt::RightToLeft);
        cursor.setBlockFormat(format);
    }
    QString html = document.toHtml();
    // The build machine's default font is no business of the page: the window's own font shows it.
    html.replace(QRegularExpression(QStringLiteral("<body style=\"[^\"]*\">")), QStringLiteral("<body>"));
    html.replace(QStringLiteral("<html>"), QStringLiteral("<html dir=\"rtl\" lang=\"ar\">"));

    QSaveFile out(args.at(1));
    if (!out.open(QIODevice::WriteOnly) || out.write(html.toUtf8()) < 0 || !out.commit()) {
        err << "zorvat-guide: cannot write " << args.at(1) << ": " << out.errorString() << '\n';
        return 1;
    }
    return 0;
}

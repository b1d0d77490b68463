/*
 * Fits a timetable sheet onto one page by measuring first and drawing afterwards. paint() sets the
 * title and date at the top, measures the list to learn how much height it takes, tries the tables
 * at falling letter sizes in what remains, then draws the tables and the list under them. The
 * measuring functions hand their fonts and sizes to the drawing functions in Tables and ListBlock,
 * so both must work with the same widths and padding. print() wraps this in a painter for a paged
 * device, and writePdf() runs print() on a file that replaces the old one only on success.
 */
#include "paper/SheetPainter.h"

#include "settings/BidiText.h"

#include <QFileInfo>
#include <QFont>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextOption>

#include <algorithm>
#include <optional>

const QString SheetPainter::FontFamily = QStringLiteral("Noto Naskh Arabic");

namespace {
const QColor Ink(0, 0, 0);
const QColor Faint(110, 110, 110);
const QColor Rule(150, 150, 150);
const QColor HeadingFill(225, 225, 225);
const QColor ShadedRow(245, 245, 245);

QFont fontOf(qreal points, bool bold = false)
{
    QFont font(SheetPainter::FontFamily);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QTextOption optionOf(Qt::Alignment alignment, bool wrap)
{
    QTextOption option(alignment);
    option.setTextDirection(Qt::RightToLeft);
    // Breaks inside a word when it is wider than the column, so long text grows downwards instead
    // of running out at the side.
    option.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    return option;
}

// AlignAbsolute keeps right meaning right; in right-to-left text AlignRight alone would be
// mirrored to the left edge.
const QTextOption Right = optionOf(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignTop, true);
const QTextOption Centre = optionOf(Qt::AlignHCenter | Qt::AlignVCenter, true);

qreal textHeight(QPainter& painter, const QFont& font, qreal width, const QString& text,
                 const QTextOption& option = Right)
{
    painter.setFont(font);
    // The huge height leaves the text unlimited room downwards, so the result is what it needs at
    // this width. The painter must be the one that draws, since its device decides the size of the
    // letters. Its font stays changed afterwards.
    return painter.boundingRect(QRectF(0, 0, width, 1e6), text, option).height();
}

qreal textWidth(QPainter& painter, const QFont& font, const QString& text)
{
    painter.setFont(font);
    return painter.boundingRect(QRectF(0, 0, 1e6, 1e6), text, optionOf(Qt::AlignLeft | Qt::AlignTop, false)).width();
}

// The measures of the tables at one size of letters.
struct Tables
{
    QFont font;
    // Times in bold: the eye runs down them first.
    QFont timeFont;
    QFont headingFont;
    // Above and below a row's text, and between the text and the column's edges.
    qreal pad = 0;
    // Used three times across a row: at the right edge, between time and message, and at the left
    // edge.
    qreal side = 0;
    qreal columnWidth = 0;
    qreal headingHeight = 0;
    // Per column: the width of its times, and the height of each bell's row.
    QList<qreal> timeWidths;
    QList<QList<qreal>> rowHeights;
    // The heading plus the tallest column; every column's frame is drawn this high.
    qreal height = 0;
    // Whether a message takes more than one line.
    bool wraps = false;
};

// Computes all sizes for one letter size without drawing, so paint() can call it repeatedly.
// Lengths are in device pixels, and `mm` is the number of pixels in a millimetre.
Tables measure(QPainter& painter, const TimetableSheet& sheet, qreal columnWidth, qreal points, qreal mm)
{
    Tables tables;
    tables.font = fontOf(points);
    tables.timeFont = fontOf(points, true);
    tables.headingFont = fontOf(points * 1.15, true);
    // Padding grows with the letters: at 18 points it is 2.16 mm, at 5 points it reaches its floor
    // of 0.6 mm.
    tables.pad = std::max(0.6 * mm, points * mm * 0.12);
    // 3.6 mm at 18 points; below 7.5 points the floor of 1.5 mm holds.
    tables.side = std::max(1.5 * mm, points * mm * 0.2);
    tables.columnWidth = columnWidth;
    tables.headingHeight
        = textHeight(painter, tables.headingFont, columnWidth, QStringLiteral("السبت")) + 2 * tables.pad;
    qreal tallest = 0;
    for (const TimetableSheet::Column& column : sheet.columns) {
        // The sample time sets the least width, so columns with short times or no bells still line
        // up sensibly.
        qreal timeWidth = textWidth(painter, tables.timeFont, QStringLiteral("00:00"));
        for (const TimetableSheet::Bell& bell : column.bells)
            timeWidth = std::max(timeWidth, textWidth(painter, tables.timeFont, bell.time));
        // At most half the column, so the message keeps room. A time that wraps because of this is
        // allowed for in the row height below.
        timeWidth = std::min(timeWidth, columnWidth / 2);
        // With a column of 150 mm, a time of 20 mm and sides of 3.6 mm, the message gets 150 - 20
        // - 10.8 = 119.2 mm. The floor of 1 mm keeps the width above zero in very narrow columns.
        const qreal messageWidth = std::max(mm, columnWidth - timeWidth - 3 * tables.side);
        QList<qreal> heights;
        qreal sum = 0;
        const qreal oneLine = textHeight(painter, tables.font, messageWidth, QStringLiteral("ا")) + 2 * tables.pad;
        for (const TimetableSheet::Bell& bell : column.bells) {
            const qreal height = std::max(textHeight(painter, tables.timeFont, timeWidth, bell.time),
                                          textHeight(painter, tables.font, messageWidth, bell.message))
                + 2 * tables.pad;
            heights.append(height);
            sum += height;
            // The margin of a fifth lets slightly taller letters, such as the bold time, pass as
            // one line; a row beyond it counts as wrapped.
            tables.wraps = tables.wraps || height > oneLine * 1.2;
        }
        if (column.bells.isEmpty())
            sum = textHeight(painter, tables.font, columnWidth, TimetableSheet::NoBells) + 2 * tables.pad;
        tables.timeWidths.append(timeWidth);
        tables.rowHeights.append(heights);
        tallest = std::max(tallest, sum);
    }
    tables.height = tables.headingHeight + tallest;
    return tables;
}

void drawText(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, const QColor& colour,
              const QTextOption& option = Right)
{
    // Font and pen are set for each text, because the measuring functions change the font and the
    // ruled lines change the pen.
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, text, option);
}

// Draws with the sizes from measure(); `right` is the right edge of the first column and `top` the
// upper edge of all headings.
void drawTables(QPainter& painter, const TimetableSheet& sheet, const Tables& tables, qreal right, qreal top)
{
    const qreal pad = tables.pad;
    const qreal side = tables.side;
    for (int index = 0; index < sheet.columns.size(); ++index) {
        const TimetableSheet::Column& column = sheet.columns.at(index);
        // Right to left: the first column at the right edge.
        const qreal left = right - (index + 1) * tables.columnWidth;
        const QRectF heading(left, top, tables.columnWidth, tables.headingHeight);
        painter.fillRect(heading, HeadingFill);
        drawText(painter, heading, column.heading, tables.headingFont, Ink, Centre);

        qreal y = top + tables.headingHeight;
        const qreal timeWidth = tables.timeWidths.at(index);
        const qreal timeRight = left + tables.columnWidth - side;
        const qreal messageWidth = tables.columnWidth - timeWidth - 3 * side;
        if (column.bells.isEmpty()) {
            // The note hangs from the top of the empty column, where the first bell would stand.
            drawText(painter, QRectF(left, y + pad, tables.columnWidth, tables.height - tables.headingHeight - 2 * pad),
                     TimetableSheet::NoBells, tables.font, Faint, optionOf(Qt::AlignHCenter | Qt::AlignTop, true));
        }
        for (int row = 0; row < column.bells.size(); ++row) {
            const qreal height = tables.rowHeights.at(index).at(row);
            // The second, fourth and further even rows are shaded. The fill comes before the
            // texts, which it would otherwise cover.
            if (row % 2 == 1)
                painter.fillRect(QRectF(left, y, tables.columnWidth, height), ShadedRow);
            const TimetableSheet::Bell& bell = column.bells.at(row);
            drawText(painter, QRectF(timeRight - timeWidth, y + pad, timeWidth, height - 2 * pad), bell.time,
                     tables.timeFont, Ink);
            drawText(painter, QRectF(left + side, y + pad, messageWidth, height - 2 * pad), bell.message, tables.font,
                     Ink);
            y += height;
            // A pen of width 0 draws one device pixel at any resolution.
            painter.setPen(QPen(Rule, 0));
            painter.drawLine(QPointF(left, y), QPointF(left + tables.columnWidth, y));
        }
        // The frame comes last, so that the heading and row fills do not cover it.
        painter.setPen(QPen(Ink, 0));
        painter.drawRect(QRectF(left, top, tables.columnWidth, tables.height));
        painter.drawLine(QPointF(left, top + tables.headingHeight),
                         QPointF(left + tables.columnWidth, top + tables.headingHeight));
    }
}

// The list below the tables, in `columns` columns filled right to left: its height at `points`.
struct ListBlock
{
    QFont font;
    QFont headingFont;
    // The lines to draw, including the closing one that tells how many entries are left out.
    QStringList lines;
    int columns = 1;
    qreal lineWidth = 0;
    qreal headingHeight = 0;
    qreal height = 0;
};

// Measures the list with its first `shown` entries at one letter size; paint() calls it again with
// smaller values until the block fits.
ListBlock measureList(QPainter& painter, const TimetableSheet& sheet, qreal width, qreal points, int columns, int shown,
                      qreal mm)
{
    ListBlock block;
    block.font = fontOf(points);
    block.headingFont = fontOf(points * 1.1, true);
    block.columns = columns;
    // Columns are 4 mm apart: a width of 277 mm in two columns gives lines of (277 - 4) / 2 =
    // 136.5 mm.
    block.lineWidth = (width - (columns - 1) * 4 * mm) / columns;
    block.lines = sheet.list.mid(0, shown);
    // With 40 entries and 12 shown, a 13th line reports the other 28. That line is measured and
    // placed like an entry.
    if (shown < sheet.list.size())
        block.lines.append(QStringLiteral("… و%1 غيرها في صفحة «التقويم».").arg(sheet.list.size() - shown));
    block.headingHeight = textHeight(painter, block.headingFont, width, sheet.listHeading) + mm;
    // Rounded up so that no line is lost: 13 lines in two columns make 7 and 6.
    const int perColumn = (block.lines.size() + columns - 1) / columns;
    qreal tallest = 0;
    for (int column = 0; column < columns; ++column) {
        qreal sum = 0;
        for (int line = column * perColumn; line < std::min<int>(block.lines.size(), (column + 1) * perColumn); ++line)
            sum += textHeight(painter, block.font, block.lineWidth, QStringLiteral("• ") + block.lines.at(line));
        tallest = std::max(tallest, sum);
    }
    block.height = block.headingHeight + tallest;
    return block;
}

void drawList(QPainter& painter, const TimetableSheet& sheet, const ListBlock& block, const QRectF& area, qreal mm)
{
    drawText(painter, QRectF(area.left(), area.top(), area.width(), block.headingHeight), sheet.listHeading,
             block.headingFont, Ink);
    // Must split the lines exactly as measureList() does, or the columns would not match the
    // measured height.
    const int perColumn = (block.lines.size() + block.columns - 1) / block.columns;
    for (int column = 0; column < block.columns; ++column) {
        // Counted from the right edge: the second of two columns starts two line widths and one 4
        // mm gap to the left, which is the left edge of the area.
        const qreal left = area.right() - (column + 1) * block.lineWidth - column * 4 * mm;
        qreal y = area.top() + block.headingHeight;
        for (int line = column * perColumn; line < std::min<int>(block.lines.size(), (column + 1) * perColumn);
             ++line) {
            const QString text = QStringLiteral("• ") + block.lines.at(line);
            const qreal height = textHeight(painter, block.font, block.lineWidth, text);
            drawText(painter, QRectF(left, y, block.lineWidth, height), text, block.font, Ink);
            y += height;
        }
    }
}
} // namespace

QPageLayout SheetPainter::pageLayout(const TimetableSheet& sheet)
{
    // Inside the margins this leaves 190 by 277 mm upright, or 277 by 190 mm for the week.
    return QPageLayout(QPageSize(QPageSize::A4), sheet.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

void SheetPainter::paint(QPainter& painter, const QRectF& area, const TimetableSheet& sheet)
{
    painter.save();
    painter.setLayoutDirection(Qt::RightToLeft);
    painter.setRenderHint(QPainter::Antialiasing);
    // At 300 dots per inch a millimetre is about 11.8 pixels.
    const qreal mm = painter.device()->logicalDpiY() / 25.4;
    const bool week = sheet.columns.size() > 1;

    // The title and the date.
    qreal top = area.top();
    const QFont titleFont = fontOf(week ? 18 : 22, true);
    // Measured at the full width, so a title that wraps pushes everything below it down.
    const qreal titleHeight = textHeight(painter, titleFont, area.width(), sheet.title, Centre);
    drawText(painter, QRectF(area.left(), top, area.width(), titleHeight), sheet.title, titleFont, Ink, Centre);
    top += titleHeight;
    const QFont dateFont = fontOf(10);
    const qreal dateHeight = textHeight(painter, dateFont, area.width(), sheet.subtitle, Centre);
    drawText(painter, QRectF(area.left(), top, area.width(), dateHeight), sheet.subtitle, dateFont, Faint, Centre);
    top += dateHeight + 3 * mm;

    // One table stands in the middle, no wider than it reads well; the list keeps to its width.
    const qreal tablesWidth = week ? area.width() : std::min(area.width(), 150 * mm);
    // On a page 190 mm wide a single table of 150 mm stands 20 mm in from either side.
    const qreal right = area.right() - (area.width() - tablesWidth) / 2;

    // The list: at most a third of what is left, its letters smaller first, then fewer lines.
    ListBlock list;
    // Without entries the height stays 0, which the steps below take to mean that there is no
    // list.
    if (!sheet.list.isEmpty()) {
        const int columns = week ? 2 : 1;
        const qreal room = (area.bottom() - top) / 3;
        int shown = sheet.list.size();
        qreal points = 10;
        list = measureList(painter, sheet, tablesWidth, points, columns, shown, mm);
        // Goes down from 10 points in half steps; 7 points is the last size tried.
        while (list.height > room && points > 7) {
            points -= 0.5;
            list = measureList(painter, sheet, tablesWidth, points, columns, shown, mm);
        }
        // Entries go from the end of the list, and the first one stays in any case.
        while (list.height > room && shown > 1) {
            --shown;
            list = measureList(painter, sheet, tablesWidth, points, columns, shown, mm);
        }
    }
    const qreal listRoomTop = area.bottom() - list.height;

    // The tables: the largest letters with which they fit above the list.
    const qreal columnWidth = tablesWidth / std::max<int>(1, sheet.columns.size());
    // The 5 mm is the gap between tables and list, the same as in the list's position below.
    const qreal room = listRoomTop - top - (list.height > 0 ? 5 * mm : 0);
    // The largest letters that fit with every message on one line; else the largest that fit.
    std::optional<Tables> fitting;
    Tables tables;
    // Sizes fall, so the first fit is the largest. If the tables fit at 11 points with wrapped
    // messages and at 9 points without, 9 is taken; the 11 point measure is used only if no
    // smaller size avoids wrapping.
    for (qreal points = week ? 14 : 18; points >= 5; points -= 0.5) {
        tables = measure(painter, sheet, columnWidth, points, mm);
        if (tables.height > room)
            continue;
        if (!tables.wraps)
            break;
        if (!fitting)
            fitting = tables;
    }
    // When no size fitted at all, the measure at 5 points stays, and the clip below cuts off what
    // exceeds the room.
    if ((tables.height > room || tables.wraps) && fitting)
        tables = *fitting;
    // A save of its own, so that the clip ends with the tables and does not cut the list.
    painter.save();
    painter.setClipRect(QRectF(area.left(), top, area.width(), std::max<qreal>(0, room)));
    drawTables(painter, sheet, tables, right, top);
    painter.restore();

    // The list follows the tables, right under them.
    const qreal listTop = top + std::min(tables.height, room) + 5 * mm;
    // Short tables draw the list up after them. Clipped ones count only as `room`, which puts the
    // list exactly at the height reserved for it at the bottom.
    if (list.height > 0)
        drawList(painter, sheet, list, QRectF(right - tablesWidth, listTop, tablesWidth, list.height), mm);
    painter.restore();
}

bool SheetPainter::print(QPagedPaintDevice& device, const TimetableSheet& sheet)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // The device's width and height cover the area inside the margins, and the painter's origin is
    // its corner, so no margin is added here.
    paint(painter, QRectF(0, 0, device.width(), device.height()), sheet);
    // Ending the painter finishes the page, so its result counts as part of the success.
    return painter.end();
}

QString SheetPainter::writePdf(const TimetableSheet& sheet, const QString& path)
{
    const auto refused = [&path](const QString& why) {
        return QStringLiteral("لم يكتب ملف PDF %1:\n%2").arg(BidiText::isolated(path), why);
    };
    // Writes to a temporary file that takes the place of `path` only at commit().
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return refused(file.errorString());
    {
        QPdfWriter writer(&file);
        // Resolution and page layout are set before print(), since the painter and all sizes in
        // pixels depend on them.
        writer.setResolution(300);
        writer.setTitle(sheet.title);
        writer.setCreator(QStringLiteral("Zorvat"));
        writer.setPageLayout(pageLayout(sheet));
        if (!print(writer, sheet)) {
            // Discards the temporary file, so an older file at the path is left alone.
            file.cancelWriting();
            return refused(QStringLiteral("تعذر رسم الصفحة."));
        }
    }
    // The block above has ended the writer by now, so nothing more is written to the file when it
    // is committed.
    if (!file.commit())
        return refused(file.errorString());
    return {};
}

#pragma once

#include "schedule/TimetableSheet.h"

#include <QPageLayout>
#include <QRectF>
#include <QString>

class QPagedPaintDevice;
class QPainter;

// Lays a sheet of bells out on one A4 page, right to left: the title, the tables side by side
// with the first (Saturday) at the right edge, and the list below them. The letters shrink until
// everything fits the page; a list too long for a third of the page ends with how many are left
// out. Paints on any paged device: the PDF writer, or the printer the print dialog set up.
class SheetPainter
{
public:
    // A4 with 10 mm margins, landscape for the week, portrait for one table.
    static QPageLayout pageLayout(const TimetableSheet& sheet);

    // Paints the sheet inside `area` (device pixels) of the painter's device.
    static void paint(QPainter& painter, const QRectF& area, const TimetableSheet& sheet);
    // Paints the sheet as one page of `device`, whose page layout is set already; false when the
    // device cannot be painted on (a printer that refused the job).
    static bool print(QPagedPaintDevice& device, const TimetableSheet& sheet);
    // Writes the sheet as a one-page PDF file, whole or not at all (an older file at the path
    // stays as it was when the write fails). Empty when done, else why not, in Arabic.
    static QString writePdf(const TimetableSheet& sheet, const QString& path);

    // The typeface of the page: a Naskh face reads well on paper and has every Arabic letter.
    static const QString FontFamily;
};

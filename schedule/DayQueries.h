#pragma once

#include <QString>

// The four query families, one text per day table. Marker rows (ta3 = 1) are filtered by every
// family but the editor's all-rows query.
class DayQueries
{
public:
    static QString DayGridQuery(qint16 slot);
    static QString DayAllRowsQuery(qint16 slot);
    static QString DayOrderedQuery(qint16 slot);
    static QString RunListQuery(qint16 slot);
};

/*
 * Formats the what() text once, from the stored members because the parameters are already moved
 * from, leaving detail out.
 */
#include "schedule/AppError.h"

AppError::AppError(long number, QString source, QString description, QString detail)
    : m_number(number)
    , m_source(std::move(source))
    , m_description(std::move(description))
    , m_detail(std::move(detail))
    , m_what(QStringLiteral("%1 (%2): %3").arg(m_number).arg(m_source, m_description).toUtf8())
{
}

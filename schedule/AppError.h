#pragma once

#include <QString>

#include <exception>

// An error that ends the program after a message box showing its number and description,
// like an untrapped run-time error. `detail` adds what the user can act on, in Arabic.
class AppError : public std::exception
{
public:
    AppError(long number, QString source, QString description, QString detail = {});

    long number() const { return m_number; }
    const QString& source() const { return m_source; }
    const QString& description() const { return m_description; }
    const QString& detail() const { return m_detail; }

    const char* what() const noexcept override { return m_what.constData(); }

private:
    long m_number;
    QString m_source;
    QString m_description;
    QString m_detail;
    QByteArray m_what;
};

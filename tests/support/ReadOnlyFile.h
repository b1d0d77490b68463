#pragma once

#include <QString>

// Makes a file read-only for this process while it lives: by its permission bits for a normal
// user; for root, whom permission bits do not stop, by the file system's immutable attribute
// (chattr +i). ok() is false where neither can be done (a file system without that attribute).
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const QString& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_ok = false;
};

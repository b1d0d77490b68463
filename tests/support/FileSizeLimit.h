#pragma once

#include <sys/resource.h>

// Lowers the size a file of this process may grow to while it lives, for a write that must
// fail part way (permission bits stop nothing when the tests run as root).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved {};
    void (*m_savedHandler)(int) = nullptr;
};

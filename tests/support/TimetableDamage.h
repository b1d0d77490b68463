#pragma once

#include <QString>

// Damages a timetable file the way a failing disk or a stray write does: bytes overwritten inside
// one page, the file's header left whole. The file's change counter is moved on, as by any
// writer, so that a connection left open reads the damage instead of the pages it holds.
namespace TimetableDamage {
enum class Fill
{
    Zeros,
    Noise // a fixed pattern of bytes, the same at every run
};

// Pages are numbered from 1; a negative or zero `offset` counts from the page's end.
bool overwrite(const QString& path, int page, int offset, int length, Fill fill);
// The file's pages.
int pageCount(const QString& path);
// The first page of a table's tree, or 0.
int rootPage(const QString& path, const QString& table);
} // namespace TimetableDamage

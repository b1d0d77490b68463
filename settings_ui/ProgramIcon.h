#pragma once

#include <QIcon>
#include <QPixmap>

// The program's own icon, a school bell, drawn at each size it is asked for.
class ProgramIcon
{
public:
    static QPixmap pixmap(int size);
    static QIcon icon();
};

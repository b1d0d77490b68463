#pragma once

#include <QString>

// The program that repairs the machine's set-up (the shared folder, the permissions of the
// timetable and the settings, the first-run settings), as the messages name it after "sudo":
// the zorvat-setup that stands beside the program where it is installed. A program built from
// source runs from the build tree, where there is none; the script of the source tree it was
// built from is named then.
class SetupCommand
{
public:
    static QString path();
};

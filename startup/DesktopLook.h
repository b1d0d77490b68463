#pragma once

// What the program sets on the application before its first window: Qt's own Arabic texts for
// the standard buttons and edit menus (from the translations Debian ships with Qt), and a
// palette in which every text, disabled and selected ones included, stands out from its
// background by at least 4.5:1. Applied once per process; later calls do nothing.
class DesktopLook
{
public:
    static void apply();
    // Whether Qt's Arabic translation was found and installed.
    static bool arabicTexts();
};

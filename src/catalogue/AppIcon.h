// The program's own icon for every window, built from the PNGs the install ships in dist/icons,
// compiled in so a window has it whatever folder the program runs from.
#pragma once

#include <QIcon>

// Every shipped size, each drawn from its own picture (never scaled from another).
QIcon appIcon();

// Makes appIcon() the icon of every window created afterwards. Needs the QApplication.
void installAppIcon();

#pragma once

#include <QString>

// Without an X11 display Qt's xcb platform ends the program with an abort and the advice to
// reinstall it; the program looks first so that it can say what is missing. Returns why the
// program cannot reach its X11 display, or an empty string when it can, or when the user
// chose another Qt platform (QT_QPA_PLATFORM, such as offscreen), which needs no X11.
QString x11DisplayProblem();

#pragma once

#include <QString>

// Without an X11 display Qt's xcb platform ends the program with an abort and the advice to
// reinstall it; the program looks first so that it can say what is missing. Returns why the
// program cannot reach the X11 display that DISPLAY names, or an empty string when it can.
QString x11DisplayProblem();

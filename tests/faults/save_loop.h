#pragma once

#include <QString>

// Saves the configuration and the call history over and over, as the program does when
// settings are saved and calls arrive, until the process is killed. It starts as the
// program does, by reading both files from `directory`, and goes on from the version the
// configuration holds. After each pair of saves, once both files hold it, it writes the
// version as a line to the file descriptor `reportFd`. Never returns.
[[noreturn]] void runSaveLoop(const QString& directory, int reportFd);

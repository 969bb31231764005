#pragma once

#include <QString>

// Makes one step of a save fail the way a disk can make it fail where no small disk shows
// it: a network filesystem or a quota may report a failed write only when the file is
// flushed or closed. This test program defines fchmod(), fsync() and close() itself, and
// a program's own definitions come before the C library's, so every call in the process
// reaches them first; they pass each call on unchanged unless a failure is armed.

enum class SaveStep {
    restrictFile,   // fchmod() of a file
    syncFile,       // fsync() of a file
    closeFile,      // close() of a file
    syncDirectory,  // fsync() of a directory
};

// The next `step` on a file or directory at or below `place` fails with `error`, once.
// A close that fails still closes the descriptor, as the kernel does.
void failNextStep(SaveStep step, int error, const QString& place);
// The next `step` on a file or directory at or below `place` kills the process instead, as
// a kill or a power cut would end a save there.
void dieAtNextStep(SaveStep step, const QString& place);
// Whether the armed step has failed since; disarms it either way.
bool armedStepFailed();

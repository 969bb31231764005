#pragma once

#include <QString>

#include <functional>
#include <optional>

// For tests of files the user may not read. A mode of 000 stops no process of root, which
// the tests run as in CI, so the code under test runs in a forked child that, as root,
// first becomes the unprivileged user "nobody" (65534); under any other user the child
// stays that user, whom the mode stops already.

// Hands `path` and everything below it (symbolic links themselves, not their targets) to
// the user the child will run as, so that the child can use the directories the test
// made. Nothing to do unless this process is root.
void handToUnprivilegedUser(const QString& path);

struct UnprivilegedRun {
    // What `work` returned in the child; none when the child could not run it as asked.
    std::optional<QString> output;
    // Why not: the child could not give up root, or `path` stayed readable to it (then
    // the test cannot show anything and is skipped), or `work` threw or crashed.
    QString failure;
    bool cannotTest = false;
};

// Runs `work` in a forked child that may not read `unreadablePath`, and returns its text.
UnprivilegedRun runUnprivileged(const QString& unreadablePath,
                                const std::function<QString()>& work);

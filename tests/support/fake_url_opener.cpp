/*
 * canOpen() records the link before it can fail. open() records it only on success.
 */
#include "tests/support/fake_url_opener.h"

#include <stdexcept>

QCoro::Task<bool> FakeUrlOpener::canOpen(QUrl url) {
    asked.append(url);
    if (failWith) {
        throw std::runtime_error(failWith->toStdString());
    }
    co_return answer;
}

QCoro::Task<bool> FakeUrlOpener::open(QUrl url) {
    if (failWith) {
        throw std::runtime_error(failWith->toStdString());
    }
    opened.append(url);
    co_return true;
}

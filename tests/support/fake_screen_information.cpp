/*
 * Only primaryDisplay() honours failWith; allDisplays() returns the single display.
 */
#include "tests/support/fake_screen_information.h"

#include <stdexcept>

DisplayInfo FakeScreenInformation::primaryDisplay() {
    if (failWith) {
        throw std::runtime_error(failWith->toStdString());
    }
    return display;
}

QList<DisplayInfo> FakeScreenInformation::allDisplays() {
    return {display};
}

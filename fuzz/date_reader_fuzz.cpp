// The ISO-8601 date reader: every date the program reads (records, the history file)
// goes through it. What it accepts must be written back in a form it reads as the same
// instant with the same UTC-or-local mark, or a stored date changes with each save.

#include "app/core/date_time.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::useUtcZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    const std::optional<DateTime> read = DateTime::parseIso8601(text);
    if (!read) {
        return 0;
    }
    const QString written = read->toIso8601();
    const std::optional<DateTime> again = DateTime::parseIso8601(written);
    fuzz::check(again.has_value(), "a date read from the input is written in a form it cannot read",
                text + QStringLiteral(" -> ") + written);
    fuzz::check(
        *again == *read, "a date written and read back is another date",
        text + QStringLiteral(" -> ") + written + QStringLiteral(" -> ") + again->toIso8601());
    fuzz::check(again->toIso8601() == written, "a date is written differently the second time",
                written + QStringLiteral(" -> ") + again->toIso8601());
    return 0;
}

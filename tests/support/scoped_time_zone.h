#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Sets the system time zone for the life of the object, from a POSIX TZ rule (so that no
// zone database is needed: "XST-3" is three hours east of UTC), and puts the previous
// zone back afterwards.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* rule) {
        if (const char* previous = std::getenv("TZ")) {
            _previous = previous;
        }
        setenv("TZ", rule, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (_previous) {
            setenv("TZ", _previous->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::optional<std::string> _previous;
};

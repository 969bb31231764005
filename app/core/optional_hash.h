#pragma once

#include <QHashFunctions>

#include <cstddef>
#include <optional>

// The hash of a value that may be none, for records that hash their optional fields.
template <typename T>
std::size_t optionalHash(const std::optional<T>& value, std::size_t seed = 0) noexcept {
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

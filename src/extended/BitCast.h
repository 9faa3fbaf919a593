// std::bit_cast under a name of our own: the C++ library of emscripten 3.1.6 lacks it, while
// its compiler, like GCC and Clang, has the builtin underneath.
#pragma once

#include <type_traits>

namespace ratiowise {

template <class To, class From> constexpr To BitCast(const From& from) noexcept {
    static_assert(sizeof(To) == sizeof(From));
    static_assert(std::is_trivially_copyable_v<To> && std::is_trivially_copyable_v<From>);
    return __builtin_bit_cast(To, from);
}

} // namespace ratiowise

#pragma once
// A count of the changes to anything a picture is drawn from: the fields of interface elements,
// meshes, materials, cameras and lights (each a Watched field), transforms, objects shown, hidden,
// made or destroyed, components switched on or off, textures given new pixels, films that may
// have a new frame. A window whose count has not moved since it last drew shows what it would
// draw again, and neither lays out nor draws. One count for the process: a change in any engine
// makes every window look again, which costs only that look.

#include <atomic>
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Quenby::Platform {

class PictureChanges {
public:
    static void Note() { s_count.fetch_add(1, std::memory_order_relaxed); }
    static std::uint64_t Count() { return s_count.load(std::memory_order_relaxed); }

private:
    static inline std::atomic<std::uint64_t> s_count{0};
};

template <class T>
class Watched;
template <class U>
inline constexpr bool kIsWatched = false;
template <class T>
inline constexpr bool kIsWatched<Watched<T>> = true;

// A field that notes a picture change when it is given a different value. Reads see the value
// (`field`, `field->member`, `field.Get()`); a new value is assigned whole.
template <class T>
class Watched {
public:
    Watched() = default;
    Watched(T value) : m_value(std::move(value)) {}  // NOLINT: a field reads as its value
    Watched(const Watched&) = default;
    Watched& operator=(const Watched& other) { return *this = other.m_value; }
    Watched& operator=(T value) {
        if (!(value == m_value)) {
            m_value = std::move(value);
            PictureChanges::Note();
        }
        return *this;
    }

    operator const T&() const { return m_value; }  // NOLINT: a field reads as its value
    const T& Get() const { return m_value; }
    // The value's members; a pointer field reaches through to what it points at.
    decltype(auto) operator->() const {
        if constexpr (requires { m_value.operator->(); })
            return (m_value);
        else
            return &m_value;
    }
    // A pointer field tests and dereferences as the pointer.
    explicit operator bool() const requires(!std::is_arithmetic_v<T> && std::is_constructible_v<bool, const T&>) {
        return static_cast<bool>(m_value);
    }
    decltype(auto) operator*() const requires requires(const T& v) { *v; }
    { return *m_value; }

    bool operator==(const Watched& other) const { return m_value == other.m_value; }
    template <class U>
    requires(!std::same_as<U, Watched>) bool operator==(const U& other) const { return m_value == other; }
    // Arithmetic on the value, as on the value's own type.
    template <class U>
    auto operator+(const U& o) const -> decltype(std::declval<const T&>() + o) {
        return m_value + o;
    }
    // A value on the left (never another watched field, which the member above takes).
    template <class U>
    requires(!kIsWatched<U> && requires(const U& a, const T& b) { a + b; }) friend auto operator+(const U& o,
                                                                                                  const Watched& w) {
        return o + w.Get();
    }
    template <class U>
    auto operator-(const U& o) const -> decltype(std::declval<const T&>() - o) {
        return m_value - o;
    }
    template <class U>
    auto operator*(const U& o) const -> decltype(std::declval<const T&>() * o) {
        return m_value * o;
    }
    template <class U>
    auto operator/(const U& o) const -> decltype(std::declval<const T&>() / o) {
        return m_value / o;
    }
    template <class Stream>
    requires requires(Stream& s, const T& v) { s << v; }
    friend Stream& operator<<(Stream& s, const Watched& w) {
        s << w.m_value;
        return s;
    }

private:
    T m_value{};
};

}  // namespace Quenby::Platform

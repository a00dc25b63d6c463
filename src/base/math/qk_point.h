/*
 * Holds an integer pixel position; the setters and compound operators build a whole new point and
 * assign it.
 */
#pragma once

/// A pixel position: x grows to the right, y downward.
class QK_Point {
public:
    // The member initialisers make this the origin.
    constexpr QK_Point() = default;
    constexpr QK_Point(int newX, int newY) : x(newX), y(newY) {}

    constexpr void Set(int newX, int newY) { *this = {newX, newY}; }
    constexpr void Set(const QK_Point& other) { *this = other; }
    constexpr void OffsetBy(int dx, int dy) { *this += {dx, dy}; }

    constexpr bool operator==(const QK_Point&) const = default;
    // Plain int arithmetic: coordinates must stay far enough from the int limits for the sum to
    // fit.
    constexpr QK_Point operator+(const QK_Point& other) const { return {x + other.x, y + other.y}; }
    constexpr QK_Point operator-(const QK_Point& other) const { return {x - other.x, y - other.y}; }
    constexpr QK_Point& operator+=(const QK_Point& other) { return *this = *this + other; }
    constexpr QK_Point& operator-=(const QK_Point& other) { return *this = *this - other; }

    int x = 0;
    int y = 0;
};

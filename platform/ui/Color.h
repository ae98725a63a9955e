#pragma once
// A colour as the platform's views hold it: red, green, blue and alpha from 0 to 1, not
// premultiplied.

struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    friend bool operator==(const Color&, const Color&) = default;

    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color white() { return {1, 1, 1, 1}; }
};

inline constexpr Color ColorMake(double red, double green, double blue, double alpha = 1)
{
    return {red, green, blue, alpha};
}

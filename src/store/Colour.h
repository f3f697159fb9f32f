// One colour type for the logic classes: red, green and blue components, compared by value.
// Forms turn it into a QColor where they paint; nothing here depends on Qt.
#pragma once

#include <cstdint>

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend constexpr bool operator==(Colour, Colour) = default;
};

inline constexpr Colour kWhiteColour{255, 255, 255};

// The conversion of one typed line into the value it stands for: a single-precision number or
// a text. A refused line is asked for again by the line input, with "Redo from start".
#pragma once

#include <string>
#include <string_view>

namespace loopcalc {

struct NumberReading {
    enum class Outcome {
        kAccepted,
        kRefused,   // "Redo from start"
        kOverflow,  // "Overflow", then "Redo from start"
    };
    Outcome outcome;
    float value;  // 0 unless accepted
};

// Blanks (space, tab, line feed, carriage return) are ignored everywhere. An optional sign,
// digits with at most one point, an optional exponent (E or D in either case, an optional sign
// and digits, none meaning 0). The first 18 significant digits give the value, later ones only
// its scale; it is rounded to the nearest single. A line without digits gives 0, as does a
// value too small for single precision; a zero is never negative.
NumberReading ReadNumber(std::string_view line);

struct TextReading {
    bool accepted;
    std::string text;  // empty unless accepted
};

// Leading blanks (space, tab, line feed) are dropped. A text in double quotes keeps its commas
// and ends at the next quote (or the end of the line), after which only blanks may follow;
// otherwise the text runs to the end of the line, trailing spaces dropped, and a comma refuses.
TextReading ReadText(std::string_view line);

}  // namespace loopcalc

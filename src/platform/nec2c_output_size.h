// How much output nec2c writes for a deck, worked out from the deck before it runs: a run that
// writes far more has gone wrong, and its output is not worth reading.
#pragma once

#include <cstdint>
#include <string_view>

namespace loopcalc {

// The bytes of nec2c's output file for the deck, from its segments (GW, GA and GH cards), its
// frequencies (FR) and its pattern points (RP): the structure's tables once, then at each
// frequency the currents of every segment and a line for every pattern point. Within a few
// per cent on our models; fields that are not numbers count as none.
std::uintmax_t ExpectedNec2cOutputBytes(std::string_view deck);

// More output than this many times the expected is an engine failure.
inline constexpr std::uintmax_t kMostOutputOverExpected = 16;

}  // namespace loopcalc

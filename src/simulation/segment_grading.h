// Where to cut a wire into segments so that the lengths change gently: a given length at each
// end (to match the neighbour there, or a source segment), growing from there by at most
// kMostSegmentGrowth per segment towards the longest allowed length.
#pragma once

#include <vector>

namespace loopcalc {

// nec2c's answers stay within a few per cent when neighbouring segments differ by no more
// than this factor, and drift well beyond it (a 10:1 step at a source costs 44 % of R).
inline constexpr double kMostSegmentGrowth = 1.5;

// The segment ends along a wire of `length`, as distances from its first end: 0 first,
// `length` last, increasing. The segments are no longer than `longest` (where they can be:
// `firstLength` and `lastLength` no more than it); near the first end about `firstLength`
// long, near the last about `lastLength`. A wire too short for both gets fewer, longer ones.
std::vector<double> GradedSegmentEnds(double length, double firstLength, double lastLength,
                                      double longest);

}  // namespace loopcalc

// The values that make no aerial, in the words every command refuses them with: a frequency or
// an aspect ratio not above 0, a loop whose perimeter ratio (the mean ratio less or plus the
// deviation) is not above 0.
#pragma once

#include <optional>
#include <string>

#include "design/design_parameters.h"
#include "design/helix_design.h"

namespace loopcalc {

// "frequency -5 MHz: must be above 0 for an aerial"; none for a frequency above 0. Asked before
// anything that depends on the frequency (the ground's depth in wavelengths, say), so that such
// a value is refused for itself.
std::optional<std::string> FrequencyRefusal(float centreFrequencyMHz);

// The frequency's refusal, or the aspect ratio's; none when both are above 0.
std::optional<std::string> RefusalOfAerialValues(const DesignParameters& parameters);

// "small loop's perimeter ratio 0: must be above 0 (...)" for the loop `name`; none when its
// ratio is above 0.
std::optional<std::string> RefusalOfLoopRatio(const char* name, const LoopDimensions& loop);

}  // namespace loopcalc

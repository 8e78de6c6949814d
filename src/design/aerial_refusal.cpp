/*
 * Turns values that cannot make an aerial into a refusal text, and returns no value for those that
 * can.
 */
#include "design/aerial_refusal.h"

#include "console/number_text.h"

namespace loopcalc {

std::optional<std::string> FrequencyRefusal(float centreFrequencyMHz) {
    // Written as a negated "above 0" because a NaN fails every ordering comparison: it is refused
    // here, where a test for "at most 0" would let it pass.
    if (!(centreFrequencyMHz > 0.0F)) {
        return "frequency " + ShortestRoundTripText(centreFrequencyMHz) +
               " MHz: must be above 0 for an aerial";
    }
    return std::nullopt;
}

std::optional<std::string> RefusalOfAerialValues(const DesignParameters& parameters) {
    // The frequency comes first and ends the check, so 0 MHz with an aspect ratio of -1 is refused
    // for the frequency alone.
    if (std::optional<std::string> refusal = FrequencyRefusal(parameters.centreFrequencyMHz)) {
        return refusal;
    }
    if (!(parameters.aspectRatio > 0.0F)) {
        return "aspect ratio " + ShortestRoundTripText(parameters.aspectRatio) +
               ": must be above 0 for loops with a height";
    }
    return std::nullopt;
}

std::optional<std::string> RefusalOfLoopRatio(const char* name, const LoopDimensions& loop) {
    if (!(loop.perimeterRatio > 0.0F)) {
        return std::string(name) + " loop's perimeter ratio " +
               ShortestRoundTripText(loop.perimeterRatio) +
               ": must be above 0 (the mean ratio and deviation leave no loop)";
    }
    return std::nullopt;
}

}  // namespace loopcalc

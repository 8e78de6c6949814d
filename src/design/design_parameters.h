// The one record of what the user tells the program about the aerial to be designed.
#pragma once

#include <string>

namespace loopcalc {

struct DesignParameters {
    std::string tubeSizeText;
    float elbowAllowanceMm = 0.0F;
    float centreFrequencyMHz = 0.0F;
    float aspectRatio = 0.0F;
    float meanPerimeterRatio = 0.0F;
    float deviationPercent = 0.0F;

    // The requirements count as not yet entered exactly while the frequency is 0.
    bool RequirementsEntered() const { return centreFrequencyMHz != 0.0F; }
};

}  // namespace loopcalc

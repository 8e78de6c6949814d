#include "simulation/nec_model.h"

namespace loopcalc {

double FrequencySweep::StepMHz() const {
    return points > 1 ? (highMHz - lowMHz) / static_cast<double>(points - 1) : 0.0;
}

double FrequencySweep::FrequencyMHz(int index) const {
    return lowMHz + static_cast<double>(index) * StepMHz();
}

FrequencySweep CentredSweep(double centreMHz, double spanPercent, int points) {
    if (points <= 1) {
        return {centreMHz, centreMHz, 1};
    }
    const double halfWidth = centreMHz * spanPercent / 100.0;
    return {centreMHz - halfWidth, centreMHz + halfWidth, points};
}

}  // namespace loopcalc

/*
 * Gives each kind of measurement its fixed wording for the report.
 */
#include "measurement/measured_sweep.h"

namespace loopcalc {

std::string MeasurementKindText(MeasurementKind kind) {
    switch (kind) {
        case MeasurementKind::kTouchstone1:
            return "Touchstone 1.1 one-port";
        case MeasurementKind::kTouchstone2:
            return "Touchstone 2.0 one-port";
        case MeasurementKind::kTwoPortS11:
            return "Touchstone two-port, its S11 alone";
        case MeasurementKind::kImpedanceTable:
            return "table of R and X";
        case MeasurementKind::kSwrTable:
            return "table of SWR, no phase";
    }
    // Reached only by a value that is no enumerator; without a default case, compilers can warn of
    // a new kind left out.
    return {};
}

}  // namespace loopcalc

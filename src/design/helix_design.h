// The geometry of a half-turn quadrifilar helix of two loops, worked out from the design
// parameters in single precision, as the design sheet prints it.
#pragma once

#include "console/statement.h"
#include "design/design_parameters.h"

namespace loopcalc {

// Wavelength in mm = this / frequency in MHz (299793, not 299792), held exactly.
inline constexpr double kWavelengthMmTimesMHz = 299793.0;
inline constexpr float kFormedRadiusFactor = 0.946F;
inline constexpr float kEndLiftFactor = 0.223F;
inline constexpr float kMmPerInch = 25.4F;

struct LoopDimensions {
    float perimeterRatio = 0.0F;  // loop perimeter to wavelength
    float perimeterMm = 0.0F;
    float diameterMm = 0.0F;
    float heightMm = 0.0F;
    float helixLengthMm = 0.0F;   // one helix tube, between tube centres
    float formedRadiusMm = 0.0F;  // to which a helix tube is bent
    float endLiftMm = 0.0F;       // of each end of a bent helix tube
};

struct HelixDesign {
    float wavelengthMm = 0.0F;
    LoopDimensions smallLoop;  // mean perimeter ratio less the deviation
    LoopDimensions largeLoop;  // mean perimeter ratio plus the deviation
};

// Sixteen steps, each one statement run by the runner that stores its extended-precision
// result rounded once to single precision. A step that overflows leaves its field as it was,
// so after the runner has gone on past it the remaining steps still run. Needs a frequency
// that is not 0.
HelixDesign ComputeHelixDesign(const DesignParameters& parameters, StatementRunner& runner);

// The values worked out while the sheet is printed, each rounded once; a result that is not
// finite raises run-time error 6.
float DiameterToWavelengthRatio(const HelixDesign& design, const LoopDimensions& loop);
float HeightToWavelengthRatio(const HelixDesign& design, const LoopDimensions& loop);
float InchValue(float millimetres);
float JointAllowanceMm(float allowanceMm);
// Each cut length subtracts the whole allowance of one elbow.
float DiameterCutMm(const LoopDimensions& loop, float allowanceMm);
float HalfDiameterCutMm(const LoopDimensions& loop, float allowanceMm);
float HelixCutMm(const LoopDimensions& loop, float allowanceMm);
// The difference is not rounded before the division by the inch.
float DiameterCutInches(const LoopDimensions& loop, float allowanceMm);
float HalfDiameterCutInches(const LoopDimensions& loop, float allowanceMm);
float HelixCutInches(const LoopDimensions& loop, float allowanceMm);

}  // namespace loopcalc

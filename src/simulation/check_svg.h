// The check as a picture: SWR and the zenith axial ratio against frequency, with the centre
// frequency, the SWR-under-2 band's edges and the minima marked, and the elevation pattern at
// the centre frequency, right- and left-hand gain, as a polar plot (over ground its upper half,
// on the ground line). A self-contained SVG 1.1
// file that a browser shows as it is. No text is drawn over a curve or over other text.
#pragma once

#include <string>

#include "simulation/check_report.h"
#include "simulation/design_check.h"

namespace loopcalc {

// Where the plots lie in the picture, in its units (pixels of a 1000 x 660 view box).
struct SvgFrame {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
};
inline constexpr double kSvgWidth = 1000.0;
inline constexpr double kSvgHeight = 660.0;
inline constexpr SvgFrame kSwrFrame{80.0, 153.0, 450.0, 313.0};
inline constexpr SvgFrame kAxialRatioFrame{80.0, 428.0, 450.0, 578.0};
inline constexpr double kPolarCentreX = 770.0;
inline constexpr double kPolarCentreY = 330.0;
inline constexpr double kPolarRadius = 150.0;
// The tops of the SWR and axial-ratio scales: higher values are drawn on the top edge.
inline constexpr double kSvgSwrTop = 5.0;
inline constexpr double kSvgAxialRatioTopDb = 10.0;
// The polar plot spans this many dB inwards from its rim; weaker gains are drawn at its centre.
inline constexpr double kPolarRangeDb = 40.0;

std::string CheckSvg(const DesignCheck& check, const CheckSubject& subject);

// The text with the characters that XML reserves written as entities.
std::string XmlEscaped(const std::string& text);

}  // namespace loopcalc

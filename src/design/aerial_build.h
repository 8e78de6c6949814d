// How the aerial is built, beyond the design's dimensions: the corners bent with a radius, the
// conductor inside insulation or a jacket, the feed's two terminals apart. Each value is absent
// when not given: the design as the sheet gives it, sharp corners, bare copper, a point feed.
#pragma once

#include <optional>

namespace loopcalc {

// Insulation or a jacket given without its permittivity is taken as PVC, the usual wire
// insulation and coax jacket.
inline constexpr double kUnnamedPermittivity = 3.0;

struct AerialBuild {
    // Centre-line radius of the bend at each of the eight corners where a top or bottom
    // horizontal meets a helix tube; 0 is a sharp corner.
    std::optional<double> bendRadiusMm = std::nullopt;
    // Outer diameter of the insulation or jacket round the conductor, and its relative
    // permittivity (kUnnamedPermittivity when only the diameter is given).
    std::optional<double> insulationMm = std::nullopt;
    std::optional<double> permittivity = std::nullopt;
    // Distance between the feed's two terminals, across the axis.
    std::optional<double> feedGapMm = std::nullopt;

    bool Bent() const { return bendRadiusMm && *bendRadiusMm > 0.0; }
    double Permittivity() const { return permittivity.value_or(kUnnamedPermittivity); }
    bool Gapped() const { return feedGapMm && *feedGapMm > 0.0; }
    bool operator==(const AerialBuild&) const = default;
};

}  // namespace loopcalc

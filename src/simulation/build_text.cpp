/*
 * Renders an aerial's build twice: as a phrase that names only what was given, and as a JSON
 * object that always has the same four keys. An optional without a value is skipped in the first
 * and null in the second.
 */
#include "simulation/build_text.h"

#include <optional>
#include <sstream>
#include <vector>

#include "simulation/json_text.h"

namespace loopcalc {

std::string BuildText(const AerialBuild& build) {
    std::vector<std::string> parts;
    if (build.bendRadiusMm) {
        // A radius that was given but does not bend, such as 0, is still named, as sharp corners.
        parts.push_back(build.Bent()
                            ? "corners bent to " + json::TwelveDigitNumber(*build.bendRadiusMm) +
                                  " mm radius"
                            : "sharp corners");
    }
    if (build.insulationMm) {
        parts.push_back("insulation " + json::TwelveDigitNumber(*build.insulationMm) +
                        " mm, permittivity " + json::TwelveDigitNumber(build.Permittivity()));
    }
    if (build.feedGapMm) {
        parts.push_back(build.Gapped() ? "feed terminals " +
                                             json::TwelveDigitNumber(*build.feedGapMm) + " mm apart"
                                       : "a point feed");
    }
    std::string words;
    for (const std::string& part : parts) {
        words += (words.empty() ? "" : ", ") + part;
    }
    return words;
}

std::string BuildJson(const AerialBuild& build, const std::string& indent) {
    std::ostringstream out;
    {
        // The writer's scope ends before the text is taken from the stream.
        json::ObjectWriter object(out, indent);
        const auto value = [](const std::optional<double>& given) {
            return given ? json::TwelveDigitNumber(*given) : std::string("null");
        };
        object.Field(kBendRadiusKey, value(build.bendRadiusMm));
        object.Field(kInsulationKey, value(build.insulationMm));
        object.Field(kPermittivityKey, value(build.permittivity));
        object.Field(kFeedGapKey, value(build.feedGapMm));
        object.Close();
    }
    return out.str();
}

}  // namespace loopcalc

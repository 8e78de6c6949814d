/*
 * Turns the typed build options into the model's AerialBuild and supplies their help text. BuildOf
 * reads each option through one helper, so an option left out stays absent in the build instead of
 * taking the default that the help mentions.
 */
#include "shell/build_options.h"

#include <optional>

#include "shell/design_options.h"
#include "shell/option_table.h"

namespace loopcalc {
namespace {

// Given is asked first, so a typed 0 comes back as 0.0 and only a missing option as nullopt.
std::optional<double> ValueOf(const OptionValues& read, const OptionDeclaration& option) {
    if (!read.Given(option.name)) {
        return std::nullopt;
    }
    // NumberOf's single cannot hold 4.9 exactly; DecimalOf gives the double 4.9 instead of
    // 4.9000001.
    return DecimalOf(NumberOf(read, option));
}

}  // namespace

AerialBuild BuildOf(const OptionValues& read) {
    AerialBuild build;
    build.bendRadiusMm = ValueOf(read, kBendRadiusOption);
    build.insulationMm = ValueOf(read, kInsulationOption);
    build.permittivity = ValueOf(read, kPermittivityOption);
    build.feedGapMm = ValueOf(read, kFeedGapOption);
    return build;
}

std::string BuildOptionsUsage() {
    return "  --bend-radius MM  the aerial as built: every corner bent to this centre-line\n"
           "                    radius, an arc tangent to both sides (default 0, sharp)\n"
           "  --insulation MM   the conductor (--tube bare: tube, wire or coax braid) in\n"
           "                    insulation or a jacket of this outer diameter, modelled as a\n"
           "                    distributed inductance on every wire\n"
           "  --permittivity ER its relative permittivity, 1 to 10 (default 3, PVC)\n"
           "  --feed-gap MM     the feed's two terminals this far apart across the axis\n"
           "                    (default 0, a point feed)\n";
}

}  // namespace loopcalc

#include "shell/build_options.h"

#include <optional>

#include "shell/design_options.h"
#include "shell/option_table.h"

namespace loopcalc {
namespace {

std::optional<double> ValueOf(const OptionValues& read, const OptionDeclaration& option) {
    if (!read.Given(option.name)) {
        return std::nullopt;
    }
    return DecimalOf(NumberOf(read, option));
}

}  // namespace

std::string BuildOptionsHelp() {
    static const CommandOptions build{
        "",
        "",
        {&kBendRadiusOption, &kInsulationOption, &kPermittivityOption, &kFeedGapOption},
        {}};
    const CommandOptions* const commands[] = {&build};
    return OptionHelpOf(commands);
}

AerialBuild BuildOf(const OptionValues& read) {
    AerialBuild build;
    build.bendRadiusMm = ValueOf(read, kBendRadiusOption);
    build.insulationMm = ValueOf(read, kInsulationOption);
    build.permittivity = ValueOf(read, kPermittivityOption);
    build.feedGapMm = ValueOf(read, kFeedGapOption);
    return build;
}

}  // namespace loopcalc

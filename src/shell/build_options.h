// The build options of every command that takes them: --bend-radius, --insulation,
// --permittivity and --feed-gap, read into the model's AerialBuild.
#pragma once

#include <string>

#include "design/aerial_build.h"
#include "shell/option_reader.h"

namespace loopcalc {

// The build the options give (each value absent when its option is not given).
AerialBuild BuildOf(const OptionValues& read);

// The four options' lines of a command's --help.
std::string BuildOptionsUsage();

}  // namespace loopcalc

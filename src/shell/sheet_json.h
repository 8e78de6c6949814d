// The design sheet for scripts: `loopcalc sheet --json`, one JSON object with every value of the
// sheet under a key that names its unit, each the number the sheet's own text gives; the design
// and build it is of; and for a build that bends the corners or parts the feed, the lengths
// along each loop's conductor. doc/json/sheet.schema.json describes every key.
#pragma once

#include <string>

#include "design/aerial_build.h"
#include "design/design_parameters.h"
#include "simulation/nec_model.h"

namespace loopcalc {

// `model` is the build's, for the lengths along the conductor; nullptr, or a build that neither
// bends nor parts the feed, gives "conductor": null. An overflow of a sheet value raises its
// run-time error, as the sheet's figures do.
std::string SheetJson(const DesignParameters& parameters, const AerialBuild& build,
                      const NecModel* model);

}  // namespace loopcalc

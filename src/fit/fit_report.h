// The fit as a builder reads it on a terminal (lines of at most 80 columns) and as one JSON
// object for scripts: the measurement read, the aerial as built, its check with the fitted
// factors, and what to do about it.
#pragma once

#include <optional>
#include <string>

#include "design/aerial_build.h"
#include "design/design_parameters.h"
#include "fit/rebuild_values.h"
#include "fit/sweep_fit.h"
#include "measurement/measured_sweep.h"
#include "simulation/design_check.h"
#include "simulation/nec_model.h"

namespace loopcalc {

// What was fitted: the design as entered, the file as read and the coax it was taken through.
struct FitSubject {
    DesignParameters parameters;
    TwistSense sense = TwistSense::kRightHand;
    double lineOhm = 50.0;
    double centreMHz = 0.0;  // the decimal the design frequency stands for
    std::string file;
    MeasurementKind kind = MeasurementKind::kTouchstone1;
    int points = 0;  // in the file
    double lowMHz = 0.0;
    double highMHz = 0.0;
    std::optional<FeedLine> line;  // de-embedded; none: taken at the feed
    AerialBuild build = {};        // the fit's model is of the aerial as built so
};

struct FitFindings {
    SweepFit fit;
    DesignCheck asBuilt;
    // None where the model does not explain the sweep: its factors are no ground to cut on.
    std::optional<LoopChanges> changes;
    std::optional<Rebuild> rebuild;
    int engineRuns = 0;  // the fit's and the as-built check's
    double seconds = 0.0;
};

// The findings for the subject, worked out from the fit alone; the rebuild is one the model
// takes over the check's sweep.
FitFindings FindingsOf(const SweepFit& fit, const DesignCheck& asBuilt,
                       const DesignParameters& parameters, TwistSense sense,
                       const FrequencySweep& checkSweep, const AerialBuild& build = {});

std::string FitReportText(const FitFindings& findings, const FitSubject& subject);

// format_version; design and build (of the aerial measured, see json::DesignObject), sense,
// line_ohm; measurement {file, points, points_in_band, low_mhz, high_mhz, kind, phase_known,
// cable (null, or length_m, velocity_factor, impedance_ohm, loss_db_per_100m)};
// small_loop_factor, large_loop_factor, mean_loop_factor, each with its _range [low, high];
// feed_inductance_nh, residual_rms, spread_rms, explained, doubts {residual_too_large, pinned
// (the bounds' words), loops_touch, largest_reflection_at_feed, implausible_at_feed};
// as_built (the check's figure keys, its elevations among them); changes_mm {small_loop,
// large_loop: negative is shorten; each with its tubes under small_loop_tubes, large_loop_tubes},
// null where not explained; rebuild {design, build: what --design reads, sheet_command, exact
// (false: the nearest that can be built), exact_refusal (null where exact), small_loop_outcome,
// large_loop_outcome}, null where not explained or where none can be built; engine_runs, models,
// seconds.
std::string FitJson(const FitFindings& findings, const FitSubject& subject);

}  // namespace loopcalc

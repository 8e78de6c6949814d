// Every option of the commands, declared once, and the lists each command takes: an option is
// read, checked and refused the same way by every command that takes it.
#pragma once

#include <string>

#include "shell/option_reader.h"

namespace loopcalc {

// The sweep's bounds.
inline constexpr double kDefaultSpanPercent = 10.0;
inline constexpr int kDefaultSweepPoints = 41;
inline constexpr int kMostSweepPoints = 401;
inline constexpr float kNarrowestSpanPercent = 0.01F;
// No feed line is below an ohm; a smaller figure is a slip of the unit.
inline constexpr float kLowestLineOhm = 1.0F;
// More engine runs at once than this only queue for the processors.
inline constexpr int kMostJobs = 1024;
// The most heights one survey runs.
inline constexpr int kMostSurveyHeights = 100;

// The checks of the options' values, for a command's own refusals in the same words.
// Any number: "not a number", "too large (Overflow)".
std::string NumberProblem(const std::string& value, OptionValue& typed);
std::string GroundHeightsProblem(const std::string& value, OptionValue& typed);

// The six design values, as the program's prompts read them.
extern const OptionDeclaration kTubeOption;
extern const OptionDeclaration kAllowanceOption;
extern const OptionDeclaration kFrequencyOption;
extern const OptionDeclaration kAspectOption;
extern const OptionDeclaration kMeanOption;
extern const OptionDeclaration kDeviationOption;
// The design and its build from one of the program's JSON outputs (see design_file.h).
extern const OptionDeclaration kDesignOption;
// The optimiser's aspect: a ratio kept, or LO:HI for the search to choose in.
extern const OptionDeclaration kAspectRangeOption;

extern const OptionDeclaration kSenseOption;
extern const OptionDeclaration kSpanOption;
extern const OptionDeclaration kPointsOption;
extern const OptionDeclaration kImpedanceOption;
extern const OptionDeclaration kJobsOption;
extern const OptionDeclaration kEstimateOption;
extern const OptionDeclaration kGroundOption;
extern const OptionDeclaration kSoilOption;
extern const OptionDeclaration kGroundHeightsOption;
extern const OptionDeclaration kJsonOption;
extern const OptionDeclaration kSvgOption;
extern const OptionDeclaration kOutputOption;
extern const OptionDeclaration kPrinterOption;
extern const OptionDeclaration kTuneOption;
extern const OptionDeclaration kMaxSwrOption;
extern const OptionDeclaration kMastOption;
extern const OptionDeclaration kPaperOption;
extern const OptionDeclaration kWrapOption;
// The measured sweep's feed line and the model's sweep written out as a one-port file.
extern const OptionDeclaration kCableOption;
extern const OptionDeclaration kVelocityOption;
extern const OptionDeclaration kCableOhmOption;
extern const OptionDeclaration kCableLossOption;
extern const OptionDeclaration kS1pOption;
// How the aerial is built: bent corners, insulation or a jacket, the feed's terminals apart.
extern const OptionDeclaration kBendRadiusOption;
extern const OptionDeclaration kInsulationOption;
extern const OptionDeclaration kPermittivityOption;
extern const OptionDeclaration kFeedGapOption;

// What each command takes; the program's own word (no command) takes --printer alone.
const CommandOptions& ProgramOptions();
const CommandOptions& SheetOptions();
const CommandOptions& NecOptions();
const CommandOptions& CheckOptions();
const CommandOptions& TemplateOptions();
const CommandOptions& OptimiseOptions();
const CommandOptions& FitOptions();

}  // namespace loopcalc

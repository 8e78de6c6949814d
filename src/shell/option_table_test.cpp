// Every option of every command: a good value taken, each kind of bad value refused in the
// same one line by every command that takes it.
#include "shell/option_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "design/sample_design.h"
#include "platform/nec2c_engine.h"
#include "shell/check_command.h"
#include "shell/fit_command.h"
#include "shell/nec_command.h"
#include "shell/optimise_command.h"
#include "shell/sheet_command.h"
#include "shell/template_command.h"
#include "support/scratch_folder.h"

namespace loopcalc {
namespace {

// `reason` is what the check itself returns, without the option's name and the quoted value; the
// tests of whole commands put those in front.
struct BadValue {
    std::string value;
    std::string reason;
};

// One row per declaration, found by its address. `good` is empty for a flag, because that is the
// value a given flag reads back as, and `bad` must be empty where the option has neither a check
// nor a supply function.
struct OptionCase {
    const OptionDeclaration* option;
    std::string good;
    std::vector<BadValue> bad;
};

// Bounds are written out here and not taken from the header's constants, so raising
// kMostSweepPoints or kMostJobs fails the tests until the expected words are changed too.
const std::string kOddPoints =
    "must be an odd whole number from 1 to 401 (the centre is the middle point)";
const std::string kJobs = "must be a whole number from 1 to 1024";
const std::string kAboveGround =
    "must be above 0 (metres from the ground to the lowest tube centre)";

// A design file as the program's JSON outputs hold one, written once for the table in a
// folder of this test process's own: the table's tests run side by side, each in a process.
std::string DesignFile() {
    // Static, so the folder object lasts until the process ends and the file can still be read by
    // whichever test asks for it later. It is made before `path`, which needs it.
    static const test_support::ScratchFolder folder;
    // Runs once, on the first call; later calls return the stored path without writing the file
    // again.
    static const std::string path = [] {
        const std::string file = (folder.Path() / "design.json").string();
        // The stream is a temporary, gone at the end of this statement, so the file is flushed and
        // closed before its path is handed out.
        std::ofstream(file)
            << R"({"format_version": 2, "design": {"tube": "10", )"
            << R"("allowance_mm": 8, "frequency_mhz": 137.5, "aspect_ratio": 1.45, )"
            << R"("mean_ratio": 1.07, "deviation_percent": 3.27}})";
        return file;
    }();
    return path;
}

const std::vector<OptionCase>& Table() {
    // Both declarations named --aspect have a row of their own: one takes a single ratio, the
    // other a range. "1E39" appears as a bad value because a float ends near 3.4E38. The bad
    // design file is a relative name, which must not exist in the folder the tests are run from.
    static const std::vector<OptionCase> table = {
        {&kDesignOption,
         DesignFile(),
         {{"no-such-design.json", "cannot be read: No such file or directory"}}},
        {&kTubeOption, "15", {{"1,5", "not a text (a comma must stand inside double quotes)"}}},
        {&kAllowanceOption, "11.4", {{"eight", "not a number"}, {"1E39", "too large (Overflow)"}}},
        {&kFrequencyOption,
         "145.9",
         {{"x", "not a number"}, {"0", "must not be 0 (a frequency of 0 means no design)"}}},
        {&kAspectOption, "1.7", {{"wide", "not a number"}}},
        {&kMeanOption, "1.0726", {{"1..07", "not a number"}}},
        {&kDeviationOption, "2.72", {{"3%", "not a number"}}},
        {&kAspectRangeOption,
         "1.0:2.2",
         {{"2:1", "LO:HI must be above 0, LO below HI"},
          {"a:2", "LO:HI must be two numbers"},
          {"tall", "not a number"}}},
        {&kSenseOption,
         "lhcp",
         {{"LHCP", "must be rhcp or lhcp"}, {"left", "must be rhcp or lhcp"}}},
        {&kSpanOption,
         "2.5",
         {{"0", "must be from 0.01 to below 100 (percent)"},
          {"100", "must be from 0.01 to below 100 (percent)"},
          {"ten", "not a number"}}},
        {&kPointsOption,
         "5",
         {{"40", kOddPoints},
          {"403", kOddPoints},
          {"2.5", kOddPoints},
          {"1E39", "too large (Overflow)"}}},
        {&kImpedanceOption,
         "75",
         {{"0.5", "must be at least 1 (ohms)"}, {"fifty", "not a number"}}},
        {&kJobsOption, "2", {{"0", kJobs}, {"2.0", kJobs}, {"5000", kJobs}, {"-1", kJobs}}},
        {&kGroundOption, "1.5", {{"0", kAboveGround}, {"high", "not a number"}}},
        {&kSoilOption,
         "sea",
         {{"clay", "must be sea, fresh, wet, average, city, very-dry or perfect"}}},
        {&kGroundHeightsOption,
         "1:3:0.5",
         {{"1:2", "needs LO:HI:STEP, three numbers of metres"},
          {"0:2:1", "LO must be above 0 (metres from the ground to the lowest tube centre)"}}},
        {&kJsonOption, "", {}},
        {&kEstimateOption, "", {}},
        {&kSvgOption, "-", {}},
        {&kOutputOption, "-", {}},
        {&kPrinterOption, "cups:", {}},
        {&kTuneOption, "swr", {}},
        {&kMaxSwrOption, "1.3", {{"1", "must be above 1 (an SWR)"}}},
        {&kMastOption, "40", {{"0", "the mast's diameter must be above 0"}}},
        {&kWrapOption, "", {}},
        {&kPaperOption, "letter", {{"a3", "must be a4, letter or full"}}},
        {&kCableOption, "12.5", {{"0", "must be above 0 (metres of coax)"}}},
        {&kVelocityOption,
         "0.66",
         {{"0", "must be above 0 and at most 1 (the coax's velocity factor)"},
          {"1.01", "must be above 0 and at most 1 (the coax's velocity factor)"}}},
        {&kCableOhmOption, "75", {{"0.5", "must be at least 1 (ohms)"}}},
        {&kCableLossOption, "6.5", {{"-1", "must be 0 or more (dB per 100 m at 100 MHz)"}}},
        {&kS1pOption, "-", {}},
        {&kBendRadiusOption, "15", {{"-1", "must be 0 or more (mm)"}, {"r", "not a number"}}},
        {&kInsulationOption,
         "12",
         {{"0", "must be above 0 (the insulation's outer diameter in mm)"}}},
        {&kPermittivityOption,
         "3",
         {{"0.5", "must be from 1 (air) to 10 (the insulation's relative permittivity)"},
          {"11", "must be from 1 (air) to 10 (the insulation's relative permittivity)"}}},
        {&kFeedGapOption, "20", {{"-0.5", "must be 0 or more (mm)"}}},
    };
    return table;
}

// Works on a copy, so a base can be used again. The additions go at the end, and since the last
// value given counts, they override one the base already has: a second --tube replaces the first.
std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

using Run = std::function<int(const std::vector<std::string>&, std::ostream&, std::ostream&)>;

// `base` must satisfy each required option of the command, with name and value as two separate
// arguments; the test for missing values takes them out as a pair.
struct Command {
    const CommandOptions* options;
    std::vector<std::string> base;  // the arguments of a design the command takes
    Run run;
};

const std::vector<Command>& Commands() {
    // The runners are brought to one signature here. Those of sheet and template take no output
    // stream, so for these two the later look at `out` cannot fail. The optimiser's base leaves
    // out --mean and --deviation, which that command refuses, and the one for fit begins with its
    // operand.
    static const std::vector<Command> commands = {
        {&SheetOptions(), SampleDesignArguments(),
         [](const auto& arguments, std::ostream&, std::ostream& errors) {
             return RunSheetCommand(arguments, errors);
         }},
        {&NecOptions(), SampleDesignArguments(), RunNecCommand},
        {&CheckOptions(), SampleDesignArguments(),
         [](const auto& arguments, std::ostream& out, std::ostream& errors) {
             // Made anew for each run because the command's signature asks for an engine. `run` is
             // called only where a refusal is expected, so no test here counts on results from it.
             Nec2cEngine engine;
             return RunCheckCommand(arguments, engine, out, errors);
         }},
        {&TemplateOptions(), SampleDesignArguments({"--output", "never-written.pdf"}),
         [](const auto& arguments, std::ostream&, std::ostream& errors) {
             return RunTemplateCommand(arguments, errors, false);
         }},
        {&OptimiseOptions(),
         {"--tube", "10", "--allowance", "8", "--frequency", "137.5", "--aspect", "1.45"},
         [](const auto& arguments, std::ostream& out, std::ostream& errors) {
             Nec2cEngine engine;
             return RunOptimiseCommand(arguments, engine, out, errors);
         }},
        {&FitOptions(), With({"never-read.s1p"}, SampleDesignArguments()),
         [](const auto& arguments, std::ostream& out, std::ostream& errors) {
             Nec2cEngine engine;
             return RunFitCommand(arguments, engine, out, errors);
         }},
    };
    return commands;
}

bool Takes(const CommandOptions& command, const OptionDeclaration* option) {
    // Compares addresses, not names. By name the row for the range, "1.0:2.2", would also be tried
    // on commands whose --aspect takes only a plain number.
    return std::find(command.options.begin(), command.options.end(), option) !=
           command.options.end();
}

// The refusal as the command gives it: nothing written, one line, exit 2.
void ExpectRefused(const Command& command, const std::vector<std::string>& arguments,
                   const std::string& problem) {
    std::ostringstream out;
    std::ostringstream errors;
    const std::string word(command.options->command);
    // Has to come before the streams are compared, as it fills them. For check and "--jobs 0" the
    // line expected is: loopcalc check: --jobs "0": must be a whole number from 1 to 1024 (see
    // loopcalc check --help).
    EXPECT_EQ(command.run(arguments, out, errors), 2) << word << " " << problem;
    EXPECT_EQ(errors.str(),
              "loopcalc " + word + ": " + problem + " (see loopcalc " + word + " --help)\n");
    EXPECT_EQ(out.str(), "");
}

TEST(OptionTableTest, EveryOptionOfEveryCommandHasItsCases) {
    for (const Command& command : Commands()) {
        for (const OptionDeclaration* option : command.options->options) {
            // Guards the table itself: the tests below go through its rows, so an option without
            // one would be skipped there in silence.
            EXPECT_TRUE(std::any_of(Table().begin(), Table().end(),
                                    [&](const OptionCase& row) { return row.option == option; }))
                << command.options->command << " " << option->name;
        }
    }
}

// Each declaration's own check, those of options no command takes yet among them.
TEST(OptionTableTest, EachCheckTakesTheGoodValueAndGivesEachBadOnesReason) {
    for (const OptionCase& row : Table()) {
        // --design is judged by reading its file, so its good and bad values go to the supply
        // function. What it supplies is not compared here, only the reason returned.
        if (row.option->supply != nullptr) {
            std::vector<std::pair<std::string, std::string>> supplied;
            EXPECT_EQ(row.option->supply(row.good, supplied), "") << row.option->name;
            for (const BadValue& bad : row.bad) {
                EXPECT_EQ(row.option->supply(bad.value, supplied), bad.reason) << row.option->name;
            }
            continue;
        }
        // Options without a check, such as --svg or --tune, must not list bad values, since
        // nothing here would try them.
        if (row.option->check == nullptr) {
            EXPECT_TRUE(row.bad.empty()) << row.option->name;
            continue;
        }
        // Called with the text alone: this test is about the reason, and the typed value is
        // compared in a later one.
        EXPECT_EQ(row.option->check(row.good), "") << row.option->name;
        for (const BadValue& bad : row.bad) {
            EXPECT_EQ(row.option->check(bad.value), bad.reason) << row.option->name;
        }
    }
}

TEST(OptionTableTest, AGoodValueIsTakenInBothFormsByEveryCommand) {
    for (const Command& command : Commands()) {
        for (const OptionCase& row : Table()) {
            if (!Takes(*command.options, row.option)) {
                continue;
            }
            const std::string name(row.option->name);
            // The form with the equals sign. A flag has no value to attach, so its name is the
            // only form.
            const std::vector<std::string> forms =
                row.option->kind == OptionKind::kFlag
                    ? std::vector<std::string>{name}
                    : std::vector<std::string>{name + "=" + row.good};
            // A flag goes through the loop twice with the same arguments; for the others the
            // second round gives name and value apart.
            for (const std::vector<std::string>& given :
                 {forms, row.option->kind == OptionKind::kFlag
                             ? forms
                             : std::vector<std::string>{name, row.good}}) {
                // Reads the options without running the command, so a good value starts no engine
                // and writes no output.
                const OptionValues read = ReadOptions(With(command.base, given), *command.options);
                EXPECT_EQ(read.problem, "") << command.options->command << " " << given.front();
                // For the design options the base holds a value already, so equality with `good`
                // also shows that the later one replaced it.
                EXPECT_EQ(read.Value(name), row.good) << command.options->command << " " << name;
            }
        }
    }
}

TEST(OptionTableTest, EachBadValueIsRefusedInTheSameWordsByEveryCommand) {
    for (const Command& command : Commands()) {
        for (const OptionCase& row : Table()) {
            if (!Takes(*command.options, row.option)) {
                continue;
            }
            const std::string name(row.option->name);
            for (const BadValue& bad : row.bad) {
                // Put together as the reader does it: name, quoted value, reason. The bad values
                // are short and printable, so the cutting and escaping of echoed text does not
                // alter them.
                const std::string problem = name + " \"" + bad.value + "\": " + bad.reason;
                ExpectRefused(command, With(command.base, {name, bad.value}), problem);
                ExpectRefused(command, With(command.base, {name + "=" + bad.value}), problem);
            }
            if (row.option->kind == OptionKind::kFlag) {
                ExpectRefused(command, With(command.base, {name + "=yes"}),
                              name + " takes no value");
                continue;
            }
            if (row.option->kind == OptionKind::kOptionalValue) {
                // Only the form with the equals sign is tried: a separate "max" is not one of the
                // words and would be refused as an unexpected argument instead.
                ExpectRefused(command, With(command.base, {name + "=max"}),
                              name + " \"max\": must be ar or swr");
                continue;
            }
            ExpectRefused(command, With(command.base, {name}), name + " needs a value");
            // An option's name is not swallowed as a value. This holds for nec and template too,
            // which do not know --json, because the lack of a value comes first in the order of
            // the arguments.
            ExpectRefused(command, With(command.base, {name, "--json"}), name + " needs a value");
            // Design options take an empty value as the prompts do, so for them "--name=" style
            // input is left to their checks.
            if (!row.option->takesEmpty) {
                ExpectRefused(command, With(command.base, {name + "="}), name + " needs a value");
            }
        }
    }
}

// A value is read once, by its check: the command is handed the number, the count, the range
// or the heights the check read.
TEST(OptionTableTest, EachCheckedValueReachesTheCommandAsTheCheckReadIt) {
    const std::vector<std::string> design = {"--tube",      "10",    "--allowance", "8",
                                             "--frequency", "137.5", "--aspect",    "1.45",
                                             "--mean",      "1.07",  "--deviation", "3.27"};
    // The first eight entries are four pairs, up to --aspect 1.45; the mean ratio and the
    // deviation are dropped because the optimiser refuses them.
    const std::vector<std::string> kept(design.begin(), design.begin() + 8);
    const CommandOptions& check = CheckOptions();
    const CommandOptions& optimise = OptimiseOptions();
    // The expected value must have the right type as well as the right number, since two variants
    // are equal only when they hold the same alternative: 12 for --jobs is an int, 21.0F for
    // --points a float. The rows also show the forms the prompts read: "1 000" is 1000 and "2.1D1"
    // is 21. In the heights both ends count, so 1.1:1.4:0.1 gives four.
    const struct {
        const CommandOptions* command;
        std::vector<std::string> base;
        std::vector<std::string> given;
        std::string name;
        OptionValue value;
    } cases[] = {
        {&check, design, {"--jobs", "0012"}, "--jobs", 12},
        {&check, design, {"--jobs=1024"}, "--jobs", 1024},
        {&check, design, {"--impedance", "1 000"}, "--impedance", 1000.0F},
        {&check, design, {"--points", "2.1D1"}, "--points", 21.0F},
        {&check, design, {}, "--frequency", 137.5F},
        {&check,
         design,
         {"--ground-heights", "1.1:1.4:0.1"},
         "--ground-heights",
         std::vector<double>{1.1, 1.2, 1.3, 1.4}},
        {&optimise, kept, {"--aspect", "1.0:2.2"}, "--aspect", std::pair{1.0F, 2.2F}},
        {&optimise, kept, {"--jobs", "3"}, "--jobs", 3},
        {&check, design, {"--tube", "\"15, copper\""}, "--tube", std::string("15, copper")},
        {&check, design, {"--sense", "lhcp"}, "--sense", std::monostate{}},
    };
    for (const auto& item : cases) {
        std::vector<std::string> arguments = item.base;
        arguments.insert(arguments.end(), item.given.begin(), item.given.end());
        const OptionValues read = ReadOptions(arguments, *item.command);
        // Stops the test at the first row that fails to read, since its typed values would say
        // nothing.
        ASSERT_EQ(read.problem, "") << item.name;
        const auto found = read.typed.find(item.name);
        // Has to stop as well, because the next line would otherwise dereference the end of the
        // map. For --sense the entry must exist although its check stores nothing; it then holds
        // std::monostate.
        ASSERT_NE(found, read.typed.end()) << item.name;
        EXPECT_EQ(found->second, item.value) << item.name;
    }
}

// An empty value is read as the prompts read an empty line; where that is refused, the
// message says that the value was empty.
TEST(OptionTableTest, AnEmptyValueRefusedSaysItWasEmpty) {
    for (const Command& command : Commands()) {
        if (!Takes(*command.options, &kFrequencyOption)) {
            continue;
        }
        // The base gives a frequency already, but the empty one comes later and counts. It is read
        // as 0, which the option's own rule refuses, and the message puts the empty value before
        // that reason so that the 0 does not puzzle the user.
        ExpectRefused(command, With(command.base, {"--frequency="}),
                      "--frequency is empty, which the prompts read as 0: must not be 0 (a "
                      "frequency of 0 means no design)");
    }
}

TEST(OptionTableTest, ARequiredValueMissingIsNamed) {
    for (const Command& command : Commands()) {
        for (const OptionDeclaration* option : command.options->options) {
            if (!option->required) {
                continue;
            }
            // A fresh copy for each option, so exactly one is missing at a time and the message
            // can name only that one.
            std::vector<std::string> arguments = command.base;
            const auto at = std::find(arguments.begin(), arguments.end(), option->name);
            // Must stop the test when the name is not found, as erasing from the end of the vector
            // is undefined. It also catches a new required option that was not added to the base.
            ASSERT_NE(at, arguments.end()) << option->name;
            // Takes out the name and the value after it; removing the name alone would leave the
            // value as a stray word.
            arguments.erase(at, at + 2);
            ExpectRefused(command, arguments, std::string(option->name) + " is missing");
        }
    }
}

TEST(OptionTableTest, AnotherCommandsOptionAndAStrayWordAreRefused) {
    for (const Command& command : Commands()) {
        const bool takesMast = Takes(*command.options, &kMastOption);
        // Template is the command that takes --mast, and it does not take --json; the others here
        // do not take --mast. So each is given an option that exists in the table but not in its
        // own list.
        const std::string other = takesMast ? "--json" : "--mast";
        ExpectRefused(command, With(command.base, {other, "40"}),
                      "unknown option \"" + other + "\"");
        // After "--" the word is an operand even for commands that have a --json option. For fit
        // the base has filled FILE already, so this is one operand too many there as well.
        ExpectRefused(command, With(command.base, {"--", "--json"}),
                      "unexpected argument \"--json\"");
        ExpectRefused(command, With(command.base, {"extra"}), "unexpected argument \"extra\"");
    }
}

}  // namespace
}  // namespace loopcalc

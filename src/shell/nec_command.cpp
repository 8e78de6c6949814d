/*
 * Writes the NEC-2 card deck for one design, to standard output or to a file. RunNecCommand goes
 * from the arguments to the ground, the sweep and the model, and returns at the first refusal, so
 * the deck text is made only after every check has passed. Refusals of options go through Refuse,
 * which points to the help; the model's own reasons are printed without that hint. The usage text
 * stands at the end.
 */
#include "shell/nec_command.h"

#include <optional>
#include <ostream>
#include <variant>

#include "shell/build_options.h"
#include "shell/design_file.h"
#include "shell/design_options.h"
#include "shell/ground_options.h"
#include "shell/option_answer.h"
#include "shell/prefixed_lines.h"
#include "simulation/nec_model.h"

namespace loopcalc {

namespace {

// Returns the exit status so that a caller can print and leave in one statement. The problem text
// must come without a full stop or newline, as the hint follows it on the same line.
int Refuse(std::ostream& errors, const std::string& problem) {
    errors << problem << " (see loopcalc nec --help)\n";
    return 2;
}

}  // namespace

int RunNecCommand(const std::vector<std::string>& arguments, std::ostream& output,
                  std::ostream& errorStream) {
    // Puts the command's name before what is written to it, so the messages below do not repeat
    // it.
    PrefixedLines errors(errorStream, CommandPrefix("nec"));
    const DesignArguments read = ReadDesignArguments(arguments, NecOptions());
    // Must stay ahead of the test for a problem: --help beside an unknown option still prints the
    // help and gives 0.
    if (read.help || read.version) {
        return AnswerHelpOrVersion(read, NecUsageText(), output, errors);
    }
    if (!read.problem.empty()) {
        return Refuse(errors, read.problem);
    }
    // Tested before the sweep and the ground distance, which are both worked out from the centre
    // frequency.
    if (std::optional<std::string> refusal = FrequencyRefusal(read.parameters.centreFrequencyMHz)) {
        errors << *refusal << '\n';  // the model's refusal, not an option's
        return 2;
    }
    std::string problem;
    const std::optional<GroundPlacement> ground = GroundOf(read, problem);
    // The text decides and not the missing placement, because nullopt without a problem is an
    // aerial in free space.
    if (!problem.empty()) {
        return Refuse(errors, problem);
    }
    const TwistSense sense = SenseOf(read);
    const FrequencySweep sweep = SweepOf(read, read.parameters.centreFrequencyMHz);
    if (ground) {
        // The height is judged at the lowest frequency of the sweep, not at the centre: 137.5 MHz
        // with the default span of 10 percent starts at 123.75 MHz.
        if (auto tooFar = GroundTooFarBelow(ground->heightMetres, sweep.lowMHz)) {
            // A placement exists only when --ground was given, so there is a typed text to quote
            // here.
            return Refuse(errors, std::string(kGroundOption.name) + " " +
                                      Quoted(*read.Value(kGroundOption.name)) + ": " + *tooFar);
        }
    }
    std::optional<std::string> path = read.Value(kOutputOption.name);
    // The name for standard output is turned into no path at all, so both ways of asking for it
    // take the same branch below. An absent path compares unequal and stays absent.
    if (path == kStandardOutputPath) {
        path.reset();
    }
    const auto built = BuildNecModel(read.parameters, sense, sweep, ground, {}, BuildOf(read));
    if (const ModelRefusal* refusal = std::get_if<ModelRefusal>(&built)) {
        errors << refusal->reason << '\n';
        return 2;
    }
    // A reference into built, which therefore has to live until the deck text is made.
    const NecModel& model = std::get<NecModel>(built);
    // Warnings come out before the deck and leave the exit status alone.
    for (const std::string& warning : model.warnings) {
        errors << "warning: " << warning << '\n';
    }
    if (!path) {
        output << DeckText(model);
        // A full disk or closed pipe may show only when the buffer is emptied, so the status comes
        // from the flush.
        return Flushed(output, errors);
    }
    // The deck replaces the file whole, or leaves whatever was there as it was.
    if (!WrittenToFile(*path, DeckText(model), "", errors)) {
        return 1;
    }
    return 0;
}

// The synopsis comes from the same option table that the arguments are read with. The descriptions
// are plain text: defaults such as 10 percent and 41 points have to be changed here by hand when
// they change elsewhere.
std::string NecUsageText() {
    return SynopsisOf(NecOptions(), "Usage: ") +
           "\n"
           "Writes a NEC-2 card deck of the aerial that `loopcalc sheet` gives for the same\n"
           "values, for nec2c, xnec2c or another NEC-2 program: the loops to tube centres,\n"
           "copper wire of half the tube's diameter in free space (or over ground), fed\n"
           "at the axis where the four top half-diameter tubes meet, a frequency sweep and\n"
           "the radiation pattern at each frequency.\n"
           "\n"
           "  --tube MM         tube outside diameter in mm, a number above 0\n"
           "  --allowance A     length in mm that one elbow adds to a tube's centre line\n"
           "  --frequency F     centre frequency in MHz, above 0\n"
           "  --aspect AR       aspect ratio of loop height to diameter, above 0\n"
           "  --mean MR         mean ratio of loop perimeter to wavelength\n"
           "  --deviation DEV   deviation of the two loops' ratios from the mean, percent\n"
           "  --sense S         rhcp (default): right-hand circular at the zenith; lhcp: the\n"
           "                    mirror image, left-hand\n"
           "  --span PERCENT    the sweep runs from the centre frequency less to the centre\n"
           "                    plus PERCENT of it (default 10)\n"
           "  --points N        frequencies in the sweep, odd so that the centre is one\n"
           "                    (default 41)\n"
           "  --ground H        stand the aerial over ground, its lowest tube centre (the\n"
           "                    taller loop's bottom tube) H metres above it, H above 0;\n"
           "                    the pattern then covers the upper half-space only\n"
           "  --soil KIND       the ground under it: sea, fresh (water), wet, average\n"
           "                    (medium dry ground, the default), city, very-dry (the\n"
           "                    relative permittivity and conductivity of each at VHF: 70\n"
           "                    and 5 S/m, 80 and 0.01, 30 and 0.01, 15 and 0.002, 5 and\n"
           "                    0.001, 3 and 0.0001; a Sommerfeld-Norton ground), or\n"
           "                    perfect (a perfectly conducting plane, a metal roof)\n"
           "  --output FILE     write the deck to FILE (replacing it) instead of standard\n"
           "                    output (- standard output)\n" +
           DesignOptionHelp() + BuildOptionsUsage() +
           "  --help            this text (or -h); --version the program's version\n"
           "\n"
           "Every option also takes its value as --name=VALUE; -- ends the options.\n"
           "\n"
           "Each value is read as the program's prompts read it. The comment cards name the\n"
           "design and say in words which way the helix tubes turn. The input impedance is\n"
           "V over the sum of the loops' currents: the deck's two sources of +V/2 and -V/2\n"
           "on each loop are halves of one feed. For example:\n"
           "\n"
           "  loopcalc nec --tube 10 --allowance 8 --frequency 137.5 --aspect 1.45 \\\n"
           "      --mean 1.07 --deviation 3.27 --output qfh.nec && nec2c -iqfh.nec -oqfh.out\n"
           "\n"
           "Exit status: 0 written; 1 the file or standard output could not be written;\n"
           "2 an option was missing or refused, or the values make no aerial the model\n"
           "can hold (the reason on standard error), nothing written. Warnings, where the\n"
           "model is at its limits, go to standard error.\n";
}

}  // namespace loopcalc

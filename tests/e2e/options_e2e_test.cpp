// The command line as a user meets it through the real program: --help and --version of every
// command, and what becomes of them when standard output cannot be written; the same option
// refused in the same words by each command; --name=value, "--", "-" as standard output, and a
// control character in a value that must not reach the terminal raw.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

using loopcalc::e2e::Outcome;
using loopcalc::e2e::RunProgram;

// Options and values alternate, and two tests rely on the order:
// BothFormsOfAValueGiveTheSameOutput joins the words in pairs, and the refusal test cuts the list
// after its first eight words to get a design that optimise accepts. A new option goes in with its
// value beside it, and one that optimise refuses goes after the eighth word.
const std::vector<std::string> kDesign = {"--tube",      "10",    "--allowance", "8",
                                          "--frequency", "137.5", "--aspect",    "1.45",
                                          "--mean",      "1.07",  "--deviation", "3.27"};

Outcome Loopcalc(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {LOOPCALC_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunProgram(words);
}

// The program with its standard output on a device that is always full.
Outcome IntoAFullDevice(const std::vector<std::string>& arguments) {
    // The words after the script become $0 and "$@", so the program's path is $0 and each argument
    // arrives whole, with no second reading by the shell. exec puts the program in the shell's
    // place, so the exit status is its own. Only standard output is redirected, which leaves
    // standard error to be compared.
    std::vector<std::string> words = {"sh", "-c", "exec \"$0\" \"$@\" >/dev/full", LOOPCALC_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunProgram(words);
}

// The command on the sample design, then `more`.
std::vector<std::string> Design(const std::string& command, const std::vector<std::string>& more) {
    // `more` comes after the sample values, so an option given there stands twice on the line:
    // "--frequency=" follows "--frequency 137.5", and the tests expect the later one to be judged.
    std::vector<std::string> arguments = {command};
    arguments.insert(arguments.end(), kDesign.begin(), kDesign.end());
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

// The help test expects the usage of each command listed here to begin with its --tube option.
const char* const kCommands[] = {"sheet", "nec", "check", "template", "optimise"};

TEST(OptionsE2eTest, EveryCommandAnswersHelpAndVersion) {
    // This output is the reference for the version of each command below. regex_match has to match
    // the whole text, so a second line or a missing newline fails.
    const Outcome programVersion = Loopcalc({"--version"});
    EXPECT_TRUE(
        std::regex_match(programVersion.output, std::regex("loopcalc [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << programVersion.output;
    for (const std::string command : kCommands) {
        // Help is asked for after one option of an incomplete design, so it has to be answered
        // before the absent values are complained of.
        const Outcome help = Loopcalc({command, "--tube=10", "--help"});
        EXPECT_EQ(help.exitStatus, 0) << command;
        // rfind with position 0 tries only the start of the text: it gives 0 if the usage opens
        // the output and npos otherwise, even if the same words come later.
        EXPECT_EQ(help.output.rfind("Usage: loopcalc " + command + " --tube MM", 0), 0U)
            << command << ": " << help.output.substr(0, 80);
        EXPECT_EQ(help.errors, "") << command;
        const Outcome version = Loopcalc({command, "--version"});
        EXPECT_EQ(version.exitStatus, 0) << command;
        EXPECT_EQ(version.output, programVersion.output) << command;
        EXPECT_EQ(version.errors, "") << command;
    }
}

TEST(OptionsE2eTest, HelpOrVersionThatCannotBeWrittenEndsWithStatus1AndSaysSo) {
    for (const std::string command : kCommands) {
        for (const char* asked : {"--help", "--version"}) {
            const Outcome full = IntoAFullDevice({command, asked});
            EXPECT_EQ(full.exitStatus, 1) << command << " " << asked;
            EXPECT_EQ(full.errors, "loopcalc " + command + ": cannot write standard output\n")
                << command << " " << asked;
        }
    }
    for (const char* asked : {"--help", "--version"}) {
        const Outcome full = IntoAFullDevice({asked});
        EXPECT_EQ(full.exitStatus, 1) << asked;
        EXPECT_EQ(full.errors, "loopcalc: cannot write standard output\n") << asked;
    }
}

// A sample of the option table through the real program: each command that takes the option
// refuses the value in the same line.
TEST(OptionsE2eTest, TheSameValueIsRefusedInTheSameWordsByEachCommand) {
    // `commands` names the commands that the case runs. `given` uses both forms of a value, and
    // the message is the same for either: "--jobs=2.0" is reported as --jobs "2.0", refused
    // although the number is whole.
    const struct {
        std::vector<std::string> commands;
        std::vector<std::string> given;
        std::string problem;
    } cases[] = {
        {{"check", "optimise"},
         {"--impedance", "0.5"},
         "--impedance \"0.5\": must be at least 1 (ohms)"},
        {{"check", "optimise"},
         {"--jobs=2.0"},
         "--jobs \"2.0\": must be a whole number from 1 to 1024"},
        {{"check", "optimise"},
         {"--jobs", "5000"},
         "--jobs \"5000\": must be a whole number from 1 to 1024"},
        {{"nec", "check", "template", "optimise"},
         {"--sense", "left"},
         "--sense \"left\": must be rhcp or lhcp"},
        {{"sheet", "nec", "check", "template", "optimise"},
         {"--frequency=0"},
         "--frequency \"0\": must not be 0 (a frequency of 0 means no design)"},
        {{"sheet", "nec", "check", "template", "optimise"},
         {"--", "extra"},
         "unexpected argument \"extra\""},
    };
    for (const auto& item : cases) {
        for (const std::string& command : item.commands) {
            std::vector<std::string> arguments = {command};
            // optimise gets only tube, allowance, frequency and aspect. It refuses --mean, and
            // that refusal could take the place of the one under test.
            const std::vector<std::string> design =
                command == "optimise"
                    ? std::vector<std::string>(kDesign.begin(), kDesign.begin() + 8)
                    : kDesign;
            arguments.insert(arguments.end(), design.begin(), design.end());
            if (command == "template") {
                arguments.insert(arguments.end(), {"--output", "never-written.pdf"});
            }
            // The words under test go last because "--" ends the options: an --output after it
            // would be read as a stray argument. It also puts "--frequency=0" after the sample's
            // 137.5.
            arguments.insert(arguments.end(), item.given.begin(), item.given.end());
            const Outcome refused = Loopcalc(arguments);
            EXPECT_EQ(refused.exitStatus, 2) << command << " " << item.problem;
            // The whole of standard error is compared, so a second line fails too. For check and
            // "--jobs 5000" it is: loopcalc check: --jobs "5000": must be a whole number from 1 to
            // 1024 (see loopcalc check --help).
            EXPECT_EQ(refused.errors, "loopcalc " + command + ": " + item.problem +
                                          " (see loopcalc " + command + " --help)\n");
            EXPECT_EQ(refused.output, "");
        }
    }
}

// Values that make no aerial: one line, the same from every command that models the design and
// from the sheet (the template's, as each of its refusals, pointing to its help), status 2 and
// nothing written.
TEST(OptionsE2eTest, ValuesThatMakeNoAerialAreRefusedInTheSameLineByTheSheetAndTheModel) {
    // These values are proper numbers, so the refusal speaks of the quantity and not of the option
    // in quotes.
    const struct {
        std::string option;
        std::string value;
        std::string refusal;
    } cases[] = {
        {"--frequency", "-5", "frequency -5 MHz: must be above 0 for an aerial"},
        {"--aspect", "-1.45", "aspect ratio -1.45: must be above 0 for loops with a height"},
        {"--mean", "0",
         "small loop's perimeter ratio 0: must be above 0 (the mean ratio and deviation leave no "
         "loop)"},
    };
    for (const auto& item : cases) {
        // optimise is left out, as it takes no --mean to replace.
        for (const std::string command : {"sheet", "nec", "check", "template"}) {
            // The value is replaced where it stands, not added at the end: for --frequency, found
            // at index 5, the 137.5 at index 6 becomes -5. The option of each case must be in
            // kDesign, since the word after the one found is written to.
            std::vector<std::string> arguments = Design(command, {});
            *(std::find(arguments.begin(), arguments.end(), item.option) + 1) = item.value;
            if (command == "template") {
                arguments.insert(arguments.end(), {"--output", "never-written.pdf"});
            }
            const Outcome refused = Loopcalc(arguments);
            const std::string help = command == "template" ? " (see loopcalc template --help)" : "";
            EXPECT_EQ(refused.exitStatus, 2) << command << " " << item.option;
            EXPECT_EQ(refused.errors, "loopcalc " + command + ": " + item.refusal + help + "\n");
            EXPECT_EQ(refused.output, "") << command << " " << item.option;
        }
    }
}

// The program's own word: an unknown option or a stray word is one line that points to --help,
// not the whole usage; an empty value says that it was empty.
TEST(OptionsE2eTest, AProblemOfTheProgramsOwnWordIsOneLinePointingToHelp) {
    const struct {
        std::vector<std::string> arguments;
        std::string errors;
    } cases[] = {
        {{"--colour"}, "loopcalc: unknown option \"--colour\". Try 'loopcalc --help'.\n"},
        {{"extra"}, "loopcalc: unexpected argument \"extra\". Try 'loopcalc --help'.\n"},
        {{"--printer="}, "loopcalc: --printer needs a value. Try 'loopcalc --help'.\n"},
    };
    for (const auto& item : cases) {
        const Outcome refused = Loopcalc(item.arguments);
        EXPECT_EQ(refused.exitStatus, 2) << item.arguments.front();
        EXPECT_EQ(refused.errors, item.errors);
        EXPECT_EQ(refused.output, "");
    }
    // Unlike the empty --printer above, an empty frequency counts as 0 and is refused for the
    // reason that 0 is.
    const Outcome empty = Loopcalc(Design("nec", {"--frequency="}));
    EXPECT_EQ(empty.exitStatus, 2);
    EXPECT_EQ(empty.errors,
              "loopcalc nec: --frequency is empty, which the prompts read as 0: must not be 0 (a "
              "frequency of 0 means no design) (see loopcalc nec --help)\n");
}

TEST(OptionsE2eTest, BothFormsOfAValueGiveTheSameOutput) {
    std::vector<std::string> joined = {"nec"};
    // Each step takes an option and its value, giving "--tube=10" first, so kDesign must have an
    // even number of words.
    for (std::size_t at = 0; at < kDesign.size(); at += 2) {
        joined.push_back(kDesign[at] + "=" + kDesign[at + 1]);
    }
    std::vector<std::string> apart = {"nec"};
    apart.insert(apart.end(), kDesign.begin(), kDesign.end());
    const Outcome joinedDeck = Loopcalc(joined);
    const Outcome apartDeck = Loopcalc(apart);
    EXPECT_EQ(joinedDeck.exitStatus, 0) << joinedDeck.errors;
    EXPECT_EQ(joinedDeck.output, apartDeck.output);
    // Two empty outputs would also be equal; the GE card, which ends the geometry of a NEC deck,
    // shows that a deck was written.
    EXPECT_NE(joinedDeck.output.find("GE"), std::string::npos);
}

TEST(OptionsE2eTest, DashAsAnOutputIsStandardOutput) {
    const Outcome plain = Loopcalc(Design("nec", {}));
    const Outcome dashed = Loopcalc(Design("nec", {"--output", "-"}));
    EXPECT_EQ(dashed.exitStatus, 0) << dashed.errors;
    EXPECT_EQ(dashed.output, plain.output);

    const Outcome sheetPlain = Loopcalc(Design("sheet", {}));
    const Outcome sheetDashed = Loopcalc(Design("sheet", {"--printer=-"}));
    EXPECT_EQ(sheetDashed.exitStatus, 0) << sheetDashed.errors;
    EXPECT_EQ(sheetDashed.output, sheetPlain.output);
    // Guards against two outputs that agree because both are empty or cut short.
    EXPECT_GT(sheetDashed.output.size(), 1000U);

    // There is no plain run to compare with here, so the PDF is known by its header at the very
    // start and its end-of-file marker.
    const Outcome pdf = Loopcalc(Design("template", {"--output", "-"}));
    EXPECT_EQ(pdf.exitStatus, 0) << pdf.errors;
    EXPECT_EQ(pdf.output.rfind("%PDF-", 0), 0U);
    EXPECT_NE(pdf.output.find("%%EOF"), std::string::npos);
}

TEST(OptionsE2eTest, TheCheckDrawsItsPictureAloneOnStandardOutput) {
    const Outcome picture = Loopcalc(Design("check", {"--points", "3", "--svg", "-"}));
    ASSERT_EQ(picture.exitStatus, 0) << picture.errors;
    EXPECT_EQ(picture.output.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0U);
    // Stops the test before the subtraction below can wrap round on a shorter output; 7 is the
    // length of "</svg>" and its newline.
    ASSERT_GE(picture.output.size(), 7U);
    EXPECT_EQ(picture.output.substr(picture.output.size() - 7), "</svg>\n");
    // The checks of the start and the end say nothing of the middle, where report text could still
    // be mixed in.
    EXPECT_EQ(picture.output.find("Verdict"), std::string::npos);
}

TEST(OptionsE2eTest, AControlCharacterInAValueIsWrittenOut) {
    const Outcome refused = Loopcalc(Design("check", {"--allowance", "8\x1b[2J\n\x07\xc2\x9b"}));
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_EQ(refused.errors,
              "loopcalc check: --allowance \"8\\e[2J\\n\\x07\\u009b\": not a number (see "
              "loopcalc check --help)\n");
}

}  // namespace

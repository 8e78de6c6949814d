/*
 * Checks the parsing of the program's own arguments, the lookup of commands by word, and the help
 * texts. The parsing tests pass argument lists to ParseCommandLine and compare the action, printer
 * and problem that come back. The help tests walk the command table and search the generated text
 * for what each entry declares, so a command added to the table is covered by them without a new
 * case. The table of words and the expected number of commands, by contrast, are written out by
 * hand.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "shell/command_table.h"
#include "shell/option_table.h"

namespace loopcalc {
namespace {

using Action = CommandLine::Action;

TEST(CommandLineTest, NoArgumentRunsWithTheDefaultPrinter) {
    const CommandLine parsed = ParseCommandLine({});
    EXPECT_EQ(parsed.action, Action::kRun);
    EXPECT_EQ(parsed.printerPath, "");
    EXPECT_FALSE(parsed.printerNamed);
}

// The separate and the joined form must give the same result, with nothing of the option's name or
// the equals sign left in the path.
TEST(CommandLineTest, PrinterOptionInBothForms) {
    for (const auto& arguments : {std::vector<std::string>{"--printer", "out.prn"},
                                  std::vector<std::string>{"--printer=out.prn"}}) {
        const CommandLine parsed = ParseCommandLine(arguments);
        EXPECT_EQ(parsed.action, Action::kRun);
        EXPECT_EQ(parsed.printerPath, "out.prn");
        EXPECT_TRUE(parsed.printerNamed);
    }
}

// The parser hands the destination on exactly as typed, even the bare "cups:", which is a value in
// its own right and so still sets printerNamed.
TEST(CommandLineTest, CupsDestinationsAreNamedLikeAnyPrinter) {
    for (const char* printer : {"cups:office", "cups:office/draft", "cups:"}) {
        const CommandLine parsed = ParseCommandLine({"--printer", printer});
        EXPECT_EQ(parsed.action, Action::kRun) << printer;
        EXPECT_EQ(parsed.printerPath, printer);
        EXPECT_TRUE(parsed.printerNamed);
    }
}

// Each command's word, and the optimiser's other spelling, name its entry of the table; a word
// of no command (an option, an operand, a command's word in another case) names none.
TEST(CommandLineTest, EachCommandsWordNamesItsEntry) {
    // Entries are compared by the address of their options, so options() has to return the same
    // object on every call; nullptr stands for a word that names no command.
    const struct {
        const char* word;
        const CommandOptions* options;
    } cases[] = {
        {"sheet", &SheetOptions()},
        {"nec", &NecOptions()},
        {"check", &CheckOptions()},
        {"template", &TemplateOptions()},
        {"optimise", &OptimiseOptions()},
        {"optimize", &OptimiseOptions()},
        {"fit", &FitOptions()},
        {"", nullptr},
        {"--help", nullptr},
        {"Sheet", nullptr},
        {"extra", nullptr},
    };
    for (const auto& entry : cases) {
        const Command* command = CommandNamed(entry.word);
        EXPECT_EQ(command == nullptr ? nullptr : &command->options(), entry.options) << entry.word;
    }
    // Seven words above find an entry but only six entries exist, since optimise and optimize
    // share one. A new command needs this number raised and a row of its own above.
    EXPECT_EQ(Commands().size(), 6U);
}

// One argument list with its expected outcome; problem stays empty unless the action is
// kUsageError. The list must hold at least one word, because the failure messages call front() on
// it.
struct UsageCase {
    std::vector<std::string> arguments;
    Action action;
    std::string problem;
};

TEST(CommandLineTest, HelpVersionAndUsageErrors) {
    // The rows fix some fine points of reading. A word beginning with two dashes is not taken as a
    // value, so "--printer --tube" lacks one, while a lone "-" is accepted. After "--" even
    // "--printer" is a plain argument. The cut of long words counts the dashes: 70 x's keep 60,
    // and an option keeps its two dashes plus 58 y's, again 60.
    const UsageCase cases[] = {
        {{"--help"}, Action::kHelp, ""},
        {{"--version"}, Action::kVersion, ""},
        {{"-h"}, Action::kHelp, ""},
        {{"--printer", "x", "--version"}, Action::kVersion, ""},
        {{"--printer"}, Action::kUsageError, "--printer needs a value"},
        {{"--printer="}, Action::kUsageError, "--printer needs a value"},
        {{"--colour"}, Action::kUsageError, "unknown option \"--colour\""},
        {{"extra"}, Action::kUsageError, "unexpected argument \"extra\""},
        {{"--", "--printer"}, Action::kUsageError, "unexpected argument \"--printer\""},
        {{"--printer", "--tube"}, Action::kUsageError, "--printer needs a value"},
        {{"--printer", "-"}, Action::kRun, ""},
        {{"--printer", "out.prn", "--"}, Action::kRun, ""},
        // A long word is cut in the message, a control character written out.
        {{std::string(70, 'x')},
         Action::kUsageError,
         "unexpected argument \"" + std::string(60, 'x') + "...\""},
        {{"--" + std::string(70, 'y')},
         Action::kUsageError,
         "unknown option \"--" + std::string(58, 'y') + "...\""},
        {{"a\x1b[2Jb"}, Action::kUsageError, "unexpected argument \"a\\e[2Jb\""},
        // The completion script is asked for alone.
        {{"--completion", "bash"}, Action::kCompletion, ""},
        {{"--completion=bash"}, Action::kCompletion, ""},
        {{"--completion", "zsh"}, Action::kUsageError, "--completion \"zsh\": must be bash"},
        {{"--completion"}, Action::kUsageError, "--completion needs a value"},
        {{"--completion", "bash", "--printer", "x"},
         Action::kUsageError,
         "unknown option \"--printer\""},
        {{"--printer", "x", "--completion", "bash"},
         Action::kUsageError,
         "unknown option \"--completion\""},
    };
    for (const UsageCase& usage : cases) {
        const CommandLine parsed = ParseCommandLine(usage.arguments);
        EXPECT_EQ(parsed.action, usage.action) << usage.arguments.front();
        EXPECT_EQ(parsed.problem, usage.problem) << usage.arguments.front();
    }
}

// The program's --help shows every command of the table with its options, as each command
// reads them.
TEST(CommandLineTest, TheUsageShowsEveryCommandsOptions) {
    const std::string usage = UsageText();
    for (const Command& command : Commands()) {
        const CommandOptions& options = command.options();
        EXPECT_NE(usage.find(SynopsisOf(options, "       ")), std::string::npos) << options.command;
        // The newline and two spaces tie the match to the start of a line, and the space after the
        // name stops a longer name with the same beginning from passing for it.
        EXPECT_NE(usage.find("\n  " + std::string(options.command) + " "), std::string::npos)
            << options.command;
        for (const OptionDeclaration* option : options.options) {
            EXPECT_NE(usage.find("\n  " + std::string(option->name) + " "), std::string::npos)
                << option->name;
            // The help must appear unaltered and be the last thing on its line.
            EXPECT_NE(usage.find(std::string(option->help) + "\n"), std::string::npos)
                << option->name;
        }
    }
    EXPECT_NE(usage.find("[--points N] [--ground H] [--soil KIND]"), std::string::npos);
    EXPECT_NE(usage.find("\n       loopcalc --completion bash\n"), std::string::npos);
    EXPECT_NE(usage.find("\n  --completion bash  the bash completion script"), std::string::npos);
    // A summary of two lines shows the column at work: 11 spaces follow "  optimise", and the
    // second line is indented by the full 21.
    EXPECT_NE(usage.find("\n  optimise           search the mean ratio and deviation with nec2c "
                         "for the best\n                     circularity under an SWR limit\n"),
              std::string::npos);
}

// Every --help is read on a terminal of 80 columns: a longer line wraps in the middle of a word.
TEST(CommandLineTest, EveryUsageTextFitsAnEightyColumnTerminal) {
    // The program's own text goes in first under its name, so a line that is too long is reported
    // with the command whose help holds it.
    std::vector<std::pair<std::string, std::string>> usages = {{"loopcalc", UsageText()}};
    for (const Command& command : Commands()) {
        usages.emplace_back(command.options().command, command.usage());
    }
    for (const auto& [command, text] : usages) {
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // getline drops the newline, so exactly 80 characters pass and 81 fail. size() counts
            // bytes, which equals columns only while the texts are plain ASCII.
            EXPECT_LE(line.size(), 80U) << command << ": " << line;
        }
    }
}

// Each command's --help describes every option it takes after its synopsis: by name, or within
// a run of its list written "--first ... --last" (or "--first VALUE ... --last").
TEST(CommandLineTest, EveryCommandsHelpDescribesEachOfItsOptions) {
    for (const Command& command : Commands()) {
        const CommandOptions& options = command.options();
        const std::string usage = command.usage();
        // The first blank line ends the synopsis. Searching only from there keeps an option that
        // is merely listed in the synopsis from counting as described. A usage without a blank
        // line makes substr throw, which fails the test.
        const std::string described = usage.substr(usage.find("\n\n"));
        for (std::size_t index = 0; index < options.options.size(); ++index) {
            const std::string name(options.options[index]->name);
            // A space or newline must follow the name, so that a longer option starting with the
            // same letters does not count as a mention of this one.
            bool found = described.find(name + " ") != std::string::npos ||
                         described.find(name + "\n") != std::string::npos;
            // Tries each run that could enclose the option, with first at or before index and last
            // at or after it, in the order of the command's list. With options a, b, c, d and the
            // text "--a ... --c", b is found at first 0 and last 2, while d is not.
            for (std::size_t first = 0; first <= index && !found; ++first) {
                for (std::size_t last = index; last < options.options.size() && !found; ++last) {
                    const OptionDeclaration& from = *options.options[first];
                    const std::string to = " ... " + std::string(options.options[last]->name);
                    // A run needs two different ends, so first equal to last is ruled out; an
                    // option standing alone has to be found by its name above.
                    found = first < last &&
                            (described.find(std::string(from.name) + to) != std::string::npos ||
                             described.find(std::string(from.name) + " " +
                                            std::string(from.valueName) + to) != std::string::npos);
                }
            }
            EXPECT_TRUE(found) << options.command << " " << name;
        }
    }
}

}  // namespace
}  // namespace loopcalc

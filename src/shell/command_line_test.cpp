#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "shell/check_command.h"
#include "shell/nec_command.h"
#include "shell/optimise_command.h"
#include "shell/option_table.h"
#include "shell/sheet_command.h"
#include "shell/template_command.h"

namespace loopcalc {
namespace {

using Action = CommandLine::Action;

TEST(CommandLineTest, NoArgumentRunsWithTheDefaultPrinter) {
    const CommandLine parsed = ParseCommandLine({});
    EXPECT_EQ(parsed.action, Action::kRun);
    EXPECT_EQ(parsed.printerPath, "");
    EXPECT_FALSE(parsed.printerNamed);
}

TEST(CommandLineTest, PrinterOptionInBothForms) {
    for (const auto& arguments : {std::vector<std::string>{"--printer", "out.prn"},
                                  std::vector<std::string>{"--printer=out.prn"}}) {
        const CommandLine parsed = ParseCommandLine(arguments);
        EXPECT_EQ(parsed.action, Action::kRun);
        EXPECT_EQ(parsed.printerPath, "out.prn");
        EXPECT_TRUE(parsed.printerNamed);
    }
}

TEST(CommandLineTest, CupsDestinationsAreNamedLikeAnyPrinter) {
    for (const char* printer : {"cups:office", "cups:office/draft", "cups:"}) {
        const CommandLine parsed = ParseCommandLine({"--printer", printer});
        EXPECT_EQ(parsed.action, Action::kRun) << printer;
        EXPECT_EQ(parsed.printerPath, printer);
        EXPECT_TRUE(parsed.printerNamed);
    }
}

TEST(CommandLineTest, SheetTakesEverythingAfterIt) {
    const CommandLine parsed = ParseCommandLine({"sheet", "--tube", "10", "--printer", "x"});
    EXPECT_EQ(parsed.action, Action::kSheet);
    EXPECT_EQ(parsed.sheetArguments, (std::vector<std::string>{"--tube", "10", "--printer", "x"}));
}

TEST(CommandLineTest, NecTakesEverythingAfterIt) {
    const CommandLine parsed = ParseCommandLine({"nec", "--tube", "10", "--help"});
    EXPECT_EQ(parsed.action, Action::kNec);
    EXPECT_EQ(parsed.necArguments, (std::vector<std::string>{"--tube", "10", "--help"}));
    EXPECT_TRUE(parsed.sheetArguments.empty());
    EXPECT_NE(std::string(UsageText()).find("loopcalc nec --tube MM"), std::string::npos);
}

TEST(CommandLineTest, CheckTakesEverythingAfterIt) {
    const CommandLine parsed = ParseCommandLine({"check", "--tube", "10", "--tune", "swr"});
    EXPECT_EQ(parsed.action, Action::kCheck);
    EXPECT_EQ(parsed.checkArguments, (std::vector<std::string>{"--tube", "10", "--tune", "swr"}));
    EXPECT_NE(std::string(UsageText()).find("loopcalc check --tube MM"), std::string::npos);
    EXPECT_TRUE(parsed.sheetArguments.empty());
}

TEST(CommandLineTest, TemplateTakesEverythingAfterIt) {
    const CommandLine parsed = ParseCommandLine({"template", "--mast", "40", "--version"});
    EXPECT_EQ(parsed.action, Action::kTemplate);
    EXPECT_EQ(parsed.templateArguments, (std::vector<std::string>{"--mast", "40", "--version"}));
    EXPECT_NE(std::string(UsageText()).find("loopcalc template --tube MM"), std::string::npos);
    EXPECT_TRUE(parsed.checkArguments.empty());
}

TEST(CommandLineTest, OptimiseInEitherSpellingTakesEverythingAfterIt) {
    for (const char* word : {"optimise", "optimize"}) {
        const CommandLine parsed = ParseCommandLine({word, "--tube", "10", "--json"});
        EXPECT_EQ(parsed.action, Action::kOptimise) << word;
        EXPECT_EQ(parsed.optimiseArguments, (std::vector<std::string>{"--tube", "10", "--json"}));
        EXPECT_TRUE(parsed.checkArguments.empty());
    }
    EXPECT_NE(std::string(UsageText()).find("loopcalc optimise --tube MM"), std::string::npos);
}

struct UsageCase {
    std::vector<std::string> arguments;
    Action action;
    std::string problem;
};

TEST(CommandLineTest, HelpVersionAndUsageErrors) {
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
    };
    for (const UsageCase& usage : cases) {
        const CommandLine parsed = ParseCommandLine(usage.arguments);
        EXPECT_EQ(parsed.action, usage.action) << usage.arguments.front();
        EXPECT_EQ(parsed.problem, usage.problem) << usage.arguments.front();
    }
}

// The program's --help shows every command's options, as each command reads them.
TEST(CommandLineTest, TheUsageShowsEveryCommandsOptions) {
    const std::string usage = UsageText();
    for (const CommandOptions* command : EveryCommandsOptions()) {
        EXPECT_NE(usage.find(SynopsisOf(*command, "       ")), std::string::npos)
            << command->command;
        for (const OptionDeclaration* option : command->options) {
            EXPECT_NE(usage.find("\n  " + std::string(option->name) + " "), std::string::npos)
                << option->name;
            EXPECT_NE(usage.find(std::string(option->help) + "\n"), std::string::npos)
                << option->name;
        }
    }
    EXPECT_NE(usage.find("[--ground H] [--soil KIND] [--output FILE]"), std::string::npos);
}

// Every --help is read on a terminal of 80 columns: a longer line wraps in the middle of a word.
TEST(CommandLineTest, EveryUsageTextFitsAnEightyColumnTerminal) {
    const struct {
        const char* command;
        std::string text;
    } usages[] = {
        {"loopcalc", UsageText()},         {"sheet", SheetUsageText()},
        {"nec", NecUsageText()},           {"check", CheckUsageText()},
        {"template", TemplateUsageText()}, {"optimise", OptimiseUsageText()},
    };
    for (const auto& usage : usages) {
        std::istringstream lines(usage.text);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LE(line.size(), 80U) << usage.command << ": " << line;
        }
    }
}

}  // namespace
}  // namespace loopcalc

/*
 * Exercises the sheet command from the inside outwards: reading arguments, printing on a recording
 * printer, the messages for overflow, printer failure and negative cuts, then the whole command
 * against real files. Most tests start from SampleDesignArguments(), change one value with With()
 * and hand the parsed parameters to PrintSheet. The printed bytes are compared with golden sheets,
 * and most messages are compared whole, so a change of wording or layout has to be made here too.
 * The file tests go through RunSheetCommand, because its status and the absence of an output file
 * matter as much as the text.
 */
#include "shell/sheet_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "console/printer_channel.h"
#include "console/printer_fakes.h"
#include "design/sample_design.h"
#include "shell/nec_command.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;

// Binary mode keeps the sheet's carriage returns and line feeds as they were written, which the
// comparison with a golden sheet depends on.
std::string FileContents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The sample arguments with one option's value replaced, or the option left out.
std::vector<std::string> With(const std::string& option, const char* value) {
    std::vector<std::string> arguments;
    const std::vector<std::string> sample = SampleDesignArguments();
    // The sample is a flat list of option and value in turn, so the loop takes two entries at a
    // time and needs an even count. An option that the sample lacks changes nothing.
    for (std::size_t index = 0; index < sample.size(); index += 2) {
        if (sample[index] != option) {
            arguments.insert(arguments.end(), {sample[index], sample[index + 1]});
        } else if (value != nullptr) {
            // A null value drops the option together with its value, while "" keeps the option
            // with an empty value. The parser answers the two differently: "--frequency is
            // missing" against "--frequency is empty".
            arguments.insert(arguments.end(), {sample[index], value});
        }
    }
    return arguments;
}

TEST(SheetCommandTest, TheSampleArgumentsGiveTheSampleParameters) {
    const SheetRequest request = ParseSheetArguments(SampleDesignArguments());
    EXPECT_EQ(request.problem, "");
    EXPECT_FALSE(request.help);
    EXPECT_EQ(request.printerPath, "");
    EXPECT_EQ(request.parameters.tubeSizeText, "10");
    // The comparisons are exact on purpose. 1.45, 1.07 and 3.27 have no exact binary form, so the
    // parsed text must round to the same float as the literal.
    EXPECT_EQ(request.parameters.elbowAllowanceMm, 8.0F);
    EXPECT_EQ(request.parameters.centreFrequencyMHz, 137.5F);
    EXPECT_EQ(request.parameters.aspectRatio, 1.45F);
    EXPECT_EQ(request.parameters.meanPerimeterRatio, 1.07F);
    EXPECT_EQ(request.parameters.deviationPercent, 3.27F);
}

// Blanks inside a number are dropped ("1 000" is 1000), D marks an exponent as E does, empty text
// is 0, and a number too small for a float becomes 0 without a problem. Negative values pass here
// as well: the parser only converts them, and a frequency below 0 is refused later by
// RunSheetCommand.
TEST(SheetCommandTest, NumbersMeanWhatTheyMeanAtAPrompt) {
    const struct {
        const char* option;
        const char* value;
        // A pointer to member lets each row name the field its option must fill, so one loop can
        // check fields of different names.
        float DesignParameters::*field;
        float number;
    } cases[] = {
        {"--allowance", "1 000", &DesignParameters::elbowAllowanceMm, 1000.0F},
        {"--aspect", "2.5D3", &DesignParameters::aspectRatio, 2500.0F},
        {"--mean", "-.5", &DesignParameters::meanPerimeterRatio, -0.5F},
        {"--deviation", "", &DesignParameters::deviationPercent, 0.0F},
        {"--deviation", "1E-50", &DesignParameters::deviationPercent, 0.0F},
        {"--frequency", "-145.9", &DesignParameters::centreFrequencyMHz, -145.9F},
    };
    for (const auto& item : cases) {
        const SheetRequest request = ParseSheetArguments(With(item.option, item.value));
        EXPECT_EQ(request.problem, "") << item.option << " " << item.value;
        EXPECT_EQ(request.parameters.*item.field, item.number) << item.option << " " << item.value;
    }
}

// Outer blanks go and inner ones stay. A comma needs quotes round the text, since the bare "15, 8"
// is refused as not a text. An empty tube is accepted, unlike an empty --printer.
TEST(SheetCommandTest, TheTubeMeansWhatItMeansAtAPrompt) {
    const struct {
        const char* value;
        const char* text;
    } cases[] = {{"  15 8  ", "15 8"}, {"\"15, 8\"", "15, 8"}, {"", ""}};
    for (const auto& item : cases) {
        const SheetRequest request = ParseSheetArguments(With("--tube", item.value));
        EXPECT_EQ(request.problem, "") << item.value;
        EXPECT_EQ(request.parameters.tubeSizeText, item.text);
    }
}

TEST(SheetCommandTest, ARefusedArgumentNamesTheOptionAndTheProblem) {
    // The printer has two bad forms with one message: the option as the last word with nothing
    // after it, and the option with an empty value. The empty value must not pass as a request for
    // standard output, although an empty printerPath means just that.
    std::vector<std::string> danglingValue = SampleDesignArguments();
    danglingValue.push_back("--printer");
    std::vector<std::string> unknown = SampleDesignArguments();
    unknown.push_back("--colour");
    std::vector<std::string> emptyPrinter = SampleDesignArguments();
    emptyPrinter.insert(emptyPrinter.end(), {"--printer", ""});
    const struct {
        std::vector<std::string> arguments;
        const char* problem;
    } cases[] = {
        {With("--frequency", nullptr), "--frequency is missing"},
        {With("--tube", nullptr), "--tube is missing"},
        {With("--frequency", "0"), "--frequency \"0\": must not be 0"},
        {With("--frequency", ""),
         "--frequency is empty, which the prompts read as 0: must not be 0"},
        {With("--frequency", "145.9MHz"), "--frequency \"145.9MHz\": not a number"},
        {With("--aspect", "1,5"), "--aspect \"1,5\": not a number"},
        {With("--mean", "1E39"), "--mean \"1E39\": too large"},
        {With("--tube", "15, 8"), "--tube \"15, 8\": not a text"},
        {With("--tube", "15,"), "--tube \"15,\": not a text"},
        {danglingValue, "--printer needs a value"},
        {unknown, "unknown option \"--colour\""},
        {emptyPrinter, "--printer needs a value"},
    };
    // 1E39 is refused because a float ends at about 3.4E38. An empty frequency gets its own
    // wording, so that the user learns why a value of 0 is being complained about.
    for (const auto& item : cases) {
        const SheetRequest request = ParseSheetArguments(item.arguments);
        EXPECT_THAT(request.problem, HasSubstr(item.problem));
        // The problem becomes a single line on the error stream, so it must hold no line break of
        // its own.
        EXPECT_EQ(request.problem.find('\n'), std::string::npos);
    }
}

// The second call puts an unknown option before --help. Reading must not stop at the first
// problem, and the problem already found must be cleared or passed over.
TEST(SheetCommandTest, HelpWinsOverEverythingElse) {
    EXPECT_TRUE(ParseSheetArguments({"--help"}).help);
    const SheetRequest request = ParseSheetArguments({"--colour", "--help"});
    EXPECT_TRUE(request.help);
    EXPECT_EQ(request.problem, "");
}

// "here" is only the name used in failure messages, so it shows nowhere in a run that succeeds.
// The count of closes proves that PrintSheet closes the device itself, and does so once.
TEST(SheetCommandTest, PrintSheetGivesTheGoldenSheetAndCloses) {
    RecordingPrinter printer;
    std::ostringstream errors;
    EXPECT_EQ(PrintSheet(ParseSheetArguments(SampleDesignArguments()).parameters, printer, "here",
                         errors),
              0);
    EXPECT_EQ(printer.paper, ReadGoldenSheet("sample_sheet.prn"));
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(printer.closes, 1);
}

TEST(SheetCommandTest, EachOverflowIsReportedAndTheSheetCompleted) {
    RecordingPrinter printer;
    std::ostringstream errors;
    // At 1E-34 MHz the wavelength is about 3E36 m, or 3E39 mm, which is more than a float can
    // hold.
    const DesignParameters parameters =
        ParseSheetArguments(With("--frequency", "1E-34")).parameters;
    EXPECT_EQ(PrintSheet(parameters, printer, "here", errors), 1);
    EXPECT_EQ(printer.paper, ReadGoldenSheet("tiny_frequency_sheet.prn"));
    std::string warnings;
    // One warning line is expected for each overflow, not one for the whole sheet. A change in the
    // order or number of calculations can alter this count even when the printed sheet stays the
    // same.
    for (int count = 0; count < 5; ++count) {
        warnings += "loopcalc sheet: Overflow - bad data - results not valid\n";
    }
    EXPECT_EQ(errors.str(), warnings);
}

TEST(SheetCommandTest, APrinterFailureStopsTheSheetWithItsMessage) {
    const struct {
        PrinterFailure failure;
        const char* message;
    } cases[] = {
        {PrinterFailure::kWriteFault, "Device fault"},
        {PrinterFailure::kOutOfPaper, "Out of paper"},
        {PrinterFailure::kNotReady, "Device timeout"},
        {PrinterFailure::kNoUnit, "Device unavailable"},
    };
    for (const auto& item : cases) {
        RecordingPrinter printer;
        // The fake printer takes 100 bytes and then fails, so the failure comes in the middle of
        // the sheet. The paper must hold just those first 100 bytes: nothing is printed after the
        // failure, and nothing already printed is repeated.
        printer.refuseAt = 100;
        printer.refusal = item.failure;
        std::ostringstream errors;
        EXPECT_EQ(PrintSheet(ParseSheetArguments(SampleDesignArguments()).parameters, printer,
                             "/dev/lp9", errors),
                  1);
        EXPECT_EQ(errors.str(),
                  std::string("loopcalc sheet: cannot print to /dev/lp9: ") + item.message + "\n");
        EXPECT_EQ(printer.paper, ReadGoldenSheet("sample_sheet.prn").substr(0, 100));
        // The device is closed once after a failure too, as it is after a complete sheet.
        EXPECT_EQ(printer.closes, 1);
    }
}

// Another command ends a printer failure with the same words, under its own name, and the
// port's reason in the same line; the printer is named as every echoed value is.
TEST(SheetCommandTest, AFailureLineNamesTheCommandThePrinterAndTheError) {
    // In the last row the name is cut before it is escaped. "cups:of", the line feed, "fice" and
    // the escape character make 13 bytes, which leaves 47 of the 60 for x. Escaping first would
    // use up two more and leave 45.
    const struct {
        const char* command;
        std::string printer;
        PrinterFailure failure;
        const char* reason;
        std::string line;
    } cases[] = {
        {"sheet", "/dev/lp9", PrinterFailure::kOutOfPaper, "",
         "loopcalc sheet: cannot print to /dev/lp9: Out of paper"},
        {"template", "cups:office", PrinterFailure::kWriteFault, "office is stopped: lid open",
         "loopcalc template: cannot print to cups:office: Device fault (office is stopped: lid "
         "open)"},
        {"template", "cups:", PrinterFailure::kNoUnit, "",
         "loopcalc template: cannot print to the default CUPS destination: Device unavailable"},
        {"sheet", "cups:of\nfice\x1b" + std::string(100, 'x'), PrinterFailure::kNoUnit,
         "the print server\nwent away",
         // Cut at 60 bytes (the last 47 of them x), then written out.
         "loopcalc sheet: cannot print to cups:of\\nfice\\e" + std::string(47, 'x') +
             "...: Device unavailable (the print server\\nwent away)"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(CannotPrintLine(item.command, PrinterLabel(item.printer),
                                  PrinterFailureError(item.failure), item.reason),
                  item.line);
    }
}

// The millimetre figure at the end of the sheet's line that starts with `label`, in the
// block under `heading`, sign position dropped.
std::string SheetFigure(const std::string& sheet, const std::string& heading,
                        const std::string& label) {
    // The search for the label starts at the heading because both loops have lines with the same
    // labels. The figure lies between the last two blanks of its line: a line ending in " -5.2 "
    // gives "-5.2". A positive figure has a blank in place of the sign, which is left out. Heading
    // and label must both be on the sheet.
    const std::size_t block = sheet.find(heading + "\r\n");
    const std::size_t line = sheet.find("\r\n" + label, block);
    const std::size_t end = sheet.find(" \r\n", line + 2);
    const std::size_t start = sheet.find_last_of(' ', end - 1) + 1;
    return sheet.substr(start, end - start);
}

// Each warning names a cut below zero with the figure the sheet prints for it; the sheet is
// the same as without the warning.
TEST(SheetCommandTest, ACutBelowZeroIsNamedWithTheSheetsFigure) {
    // A cut expected below zero, in the words of the warning. Each row lists its cuts in the order
    // of the warnings: the small loop before the large one, and within a loop the diameter, the
    // half diameter, then the helix.
    struct Cut {
        const char* loop;
        const char* tube;
    };
    // An allowance equal to the tube leaves a cut of 0, which gets no warning. At 185 mm the small
    // half diameter is about 5.2 mm short, while the whole diameter, about 359.6 mm, still leaves
    // a positive cut. The shown column differs from the input at 179.79925 because the sheet
    // prints seven digits.
    const struct {
        const char* allowance;
        const char* shown;  // as the sheet prints it
        std::vector<Cut> cuts;
    } cases[] = {
        {"8", "8", {}},
        // Either side of the small loop's half diameter, 179.7992 mm on the sheet.
        {"179.7992", "179.7992", {}},
        {"179.79925", "179.7993", {{"small", "half diameter"}}},
        {"185", "185", {{"small", "half diameter"}}},
        {"400",
         "400",
         {{"small", "diameter"},
          {"small", "half diameter"},
          {"large", "diameter"},
          {"large", "half diameter"}}},
        {"10000",
         "10000",
         {{"small", "diameter"},
          {"small", "half diameter"},
          {"small", "helix"},
          {"large", "diameter"},
          {"large", "half diameter"},
          {"large", "helix"}}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.allowance);
        const DesignParameters parameters =
            ParseSheetArguments(With("--allowance", item.allowance)).parameters;
        RecordingPrinter printer;
        std::ostringstream errors;
        // A negative cut is no failure: the status stays 0, unlike the 1 that an overflow gives.
        ASSERT_EQ(PrintSheet(parameters, printer, "here", errors), 0);
        const std::vector<std::string> warnings = NegativeCutWarnings(parameters);
        ASSERT_EQ(warnings.size(), item.cuts.size()) << ::testing::PrintToString(warnings);
        for (std::size_t index = 0; index < warnings.size(); ++index) {
            const Cut& cut = item.cuts[index];
            // For "half diameter" this gives " Half diameter tube length less ". The sheet's line
            // begins with a blank, so the letter to raise is at index 1.
            std::string label = std::string(" ") + cut.tube + " tube length less ";
            label[1] = static_cast<char>(std::toupper(label[1]));
            const std::string heading =
                std::string(cut.loop) == "small" ? "SMALL LOOP" : "LARGE LOOP";
            const std::string figure = SheetFigure(printer.paper, heading, label);
            // Checks the sheet by itself first, so that a warning cannot agree with a figure that
            // is not negative.
            ASSERT_EQ(figure.front(), '-') << figure;
            EXPECT_EQ(warnings[index], std::string("warning: the ") + cut.loop + " loop's " +
                                           cut.tube + " tube length is " + figure +
                                           " mm: the elbow allowance of " + item.shown +
                                           " mm is more than the tube");
        }
    }
}

// The overflow warnings say the figures are not valid: no cut warning on top of them.
TEST(SheetCommandTest, NoCutWarningForADesignThatOverflowed) {
    EXPECT_THAT(NegativeCutWarnings(ParseSheetArguments(With("--frequency", "1E-34")).parameters),
                ::testing::IsEmpty());
}

// Gives each test a new folder of its own and removes it with its contents afterwards, so a file
// left by one test cannot affect the "does not exist" checks of another.
class SheetCommandFileTest : public ::testing::Test {
  protected:
    SheetCommandFileTest() {
        std::string pattern = ::testing::TempDir() + "sheet_command_XXXXXX";
        // mkdtemp writes the unique name over the X characters in place, which is why it needs a
        // writable string and not a literal.
        folder = ::mkdtemp(pattern.data());
    }
    ~SheetCommandFileTest() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(SheetCommandFileTest, ANamedPrinterFileGetsTheSheetAfterWhatItHolds) {
    const fs::path path = folder / "sheets.prn";
    // The unnamed stream is closed at the end of this statement, so the earlier text is on disk
    // before the command opens the file to add to it.
    std::ofstream(path, std::ios::binary) << "earlier\r\n";
    std::vector<std::string> arguments = SampleDesignArguments();
    arguments.insert(arguments.end(), {"--printer", path.string()});
    std::ostringstream errors;
    EXPECT_EQ(RunSheetCommand(arguments, errors), 0);
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(FileContents(path), "earlier\r\n" + ReadGoldenSheet("sample_sheet.prn"));
}

TEST_F(SheetCommandFileTest, RefusedArgumentsPrintNothingAndGiveStatus2) {
    const fs::path path = folder / "sheets.prn";
    std::vector<std::string> arguments = With("--frequency", "0");
    arguments.insert(arguments.end(), {"--printer", path.string()});
    std::ostringstream errors;
    EXPECT_EQ(RunSheetCommand(arguments, errors), 2);
    // The arguments must be refused before the printer is opened, since opening would already have
    // created the file.
    EXPECT_FALSE(fs::exists(path));
    const std::string message = errors.str();
    EXPECT_THAT(message, HasSubstr("--frequency"));
    EXPECT_EQ(message.find('\n'), message.size() - 1);  // one line
}

// The command does not create missing folders. The arguments themselves are in order, so this is a
// printer failure with status 1, not a refusal with status 2.
TEST_F(SheetCommandFileTest, AMissingFolderIsDeviceUnavailable) {
    std::vector<std::string> arguments = SampleDesignArguments();
    const std::string path = (folder / "missing" / "sheet.prn").string();
    arguments.insert(arguments.end(), {"--printer", path});
    std::ostringstream errors;
    EXPECT_EQ(RunSheetCommand(arguments, errors), 1);
    EXPECT_EQ(errors.str(), "loopcalc sheet: cannot print to " + path + ": Device unavailable\n");
}

// Values that make no aerial are refused by the sheet in the words, and with the status, the
// model's commands refuse them with; values that make one, however odd, are printed.
TEST_F(SheetCommandFileTest, ValuesThatMakeNoAerialAreRefusedAsTheOtherCommandsRefuseThem) {
    const std::vector<std::string> design = {"--tube",      "10",    "--allowance", "8",
                                             "--frequency", "137.5", "--aspect",    "1.45",
                                             "--mean",      "1.07",  "--deviation", "3.27"};
    // Replaces the entry after the option's name. The option must be in the list, or the write
    // would land past its end.
    const auto with = [&](const std::string& option, const std::string& value) {
        std::vector<std::string> arguments = design;
        *(std::find(arguments.begin(), arguments.end(), option) + 1) = value;
        return arguments;
    };
    // A deviation of 200 % gives the small loop 1.07 x (1 - 2) = -1.07. At -200 % the small loop
    // grows to 3.21 and the large one gets 1.07 x (1 - 2) = -1.07, so the large one is named. With
    // a mean of 0 both loops are 0, and the small one is named.
    const struct {
        std::vector<std::string> arguments;
        std::string refusal;  // empty: a sheet
    } cases[] = {
        {with("--frequency", "-5"), "frequency -5 MHz: must be above 0 for an aerial"},
        {with("--aspect", "-1.45"), "aspect ratio -1.45: must be above 0 for loops with a height"},
        {with("--aspect", "0"), "aspect ratio 0: must be above 0 for loops with a height"},
        {with("--mean", "0"),
         "small loop's perimeter ratio 0: must be above 0 (the mean ratio and deviation leave no "
         "loop)"},
        {with("--deviation", "200"),
         "small loop's perimeter ratio -1.07: must be above 0 (the mean ratio and deviation "
         "leave no loop)"},
        {with("--deviation", "-200"),
         "large loop's perimeter ratio -1.07: must be above 0 (the mean ratio and deviation "
         "leave no loop)"},
        {with("--allowance", "1E6"), ""},
        {with("--tube", "3/4 inch"), ""},
    };
    for (const auto& item : cases) {
        const fs::path path = folder / "sheets.prn";
        // The rows share one path, and printing adds to an existing file, so a sheet from an
        // earlier row would spoil the checks below. Removing a file that is not there is no error.
        fs::remove(path);
        std::vector<std::string> arguments = item.arguments;
        arguments.insert(arguments.end(), {"--printer", path.string()});
        std::ostringstream errors;
        const int status = RunSheetCommand(arguments, errors);
        if (item.refusal.empty()) {
            EXPECT_EQ(status, 0) << errors.str();
            EXPECT_GT(fs::file_size(path), 0U);
            continue;
        }
        EXPECT_EQ(status, 2) << item.refusal;
        EXPECT_FALSE(fs::exists(path)) << item.refusal;
        EXPECT_EQ(errors.str(), "loopcalc sheet: " + item.refusal + "\n");
        std::ostringstream model;
        std::ostringstream necErrors;
        // The model command gets the row's own arguments, without the --printer that was added to
        // the copy above. Only the command's name may differ between the two messages.
        EXPECT_EQ(RunNecCommand(item.arguments, model, necErrors), 2) << item.refusal;
        EXPECT_EQ(necErrors.str(), "loopcalc nec: " + item.refusal + "\n");
    }
}

TEST(SheetCommandHelpTest, HelpGoesToStandardOutput) {
    std::ostringstream errors;
    ::testing::internal::CaptureStdout();
    // RunSheetCommand takes only an error stream and writes the help to the process's standard
    // output, so that has to be captured round the call.
    const int status = RunSheetCommand({"--help"}, errors);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, SheetUsageText());
    EXPECT_THAT(output, HasSubstr("--deviation DEV"));
    EXPECT_EQ(errors.str(), "");
}

}  // namespace
}  // namespace loopcalc

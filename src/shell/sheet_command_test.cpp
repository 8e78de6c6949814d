#include "shell/sheet_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "console/printer_fakes.h"
#include "design/sample_design.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;

namespace fs = std::filesystem;

std::string FileContents(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The sample arguments with one option's value replaced, or the option left out.
std::vector<std::string> With(const std::string& option, const char* value) {
    std::vector<std::string> arguments;
    const std::vector<std::string> sample = SampleDesignArguments();
    for (std::size_t index = 0; index < sample.size(); index += 2) {
        if (sample[index] != option) {
            arguments.insert(arguments.end(), {sample[index], sample[index + 1]});
        } else if (value != nullptr) {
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
    EXPECT_EQ(request.parameters.elbowAllowanceMm, 8.0F);
    EXPECT_EQ(request.parameters.centreFrequencyMHz, 137.5F);
    EXPECT_EQ(request.parameters.aspectRatio, 1.45F);
    EXPECT_EQ(request.parameters.meanPerimeterRatio, 1.07F);
    EXPECT_EQ(request.parameters.deviationPercent, 3.27F);
}

TEST(SheetCommandTest, NumbersMeanWhatTheyMeanAtAPrompt) {
    const struct {
        const char* option;
        const char* value;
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
        {With("--frequency", ""), "--frequency \"\": must not be 0"},
        {With("--frequency", "145.9MHz"), "--frequency \"145.9MHz\": not a number"},
        {With("--aspect", "1,5"), "--aspect \"1,5\": not a number"},
        {With("--mean", "1E39"), "--mean \"1E39\": too large"},
        {With("--tube", "15, 8"), "--tube \"15, 8\": not a text"},
        {With("--tube", "15,"), "--tube \"15,\": not a text"},
        {danglingValue, "--printer needs a value"},
        {unknown, "unknown option \"--colour\""},
        {emptyPrinter, "--printer needs a path"},
    };
    for (const auto& item : cases) {
        const SheetRequest request = ParseSheetArguments(item.arguments);
        EXPECT_THAT(request.problem, HasSubstr(item.problem));
        EXPECT_EQ(request.problem.find('\n'), std::string::npos);
    }
}

TEST(SheetCommandTest, HelpWinsOverEverythingElse) {
    EXPECT_TRUE(ParseSheetArguments({"--help"}).help);
    const SheetRequest request = ParseSheetArguments({"--colour", "--help"});
    EXPECT_TRUE(request.help);
    EXPECT_EQ(request.problem, "");
}

TEST(SheetCommandTest, PrintSheetGivesTheGoldenSheetAndCloses) {
    RecordingPrinter printer;
    std::ostringstream errors;
    EXPECT_EQ(PrintSheet(ParseSheetArguments(SampleDesignArguments()).parameters, printer, errors),
              0);
    EXPECT_EQ(printer.paper, ReadGoldenSheet("sample_sheet.prn"));
    EXPECT_EQ(errors.str(), "");
    EXPECT_EQ(printer.closes, 1);
}

TEST(SheetCommandTest, EachOverflowIsReportedAndTheSheetCompleted) {
    RecordingPrinter printer;
    std::ostringstream errors;
    const DesignParameters parameters =
        ParseSheetArguments(With("--frequency", "1E-34")).parameters;
    EXPECT_EQ(PrintSheet(parameters, printer, errors), 1);
    EXPECT_EQ(printer.paper, ReadGoldenSheet("tiny_frequency_sheet.prn"));
    std::string warnings;
    for (int count = 0; count < 5; ++count) {
        warnings += "Overflow - bad data - results not valid\n";
    }
    EXPECT_EQ(errors.str(), warnings);
}

TEST(SheetCommandTest, APrinterFailureStopsTheSheetWithItsMessage) {
    const struct {
        PrinterFailure failure;
        const char* message;
    } cases[] = {
        {PrinterFailure::kWriteFault, "Device fault\n"},
        {PrinterFailure::kOutOfPaper, "Out of paper\n"},
        {PrinterFailure::kNotReady, "Device timeout\n"},
        {PrinterFailure::kNoUnit, "Device unavailable\n"},
    };
    for (const auto& item : cases) {
        RecordingPrinter printer;
        printer.refuseAt = 100;
        printer.refusal = item.failure;
        std::ostringstream errors;
        EXPECT_EQ(
            PrintSheet(ParseSheetArguments(SampleDesignArguments()).parameters, printer, errors),
            1);
        EXPECT_EQ(errors.str(), item.message);
        EXPECT_EQ(printer.paper, ReadGoldenSheet("sample_sheet.prn").substr(0, 100));
        EXPECT_EQ(printer.closes, 1);
    }
}

class SheetCommandFileTest : public ::testing::Test {
  protected:
    SheetCommandFileTest() {
        std::string pattern = ::testing::TempDir() + "sheet_command_XXXXXX";
        folder = ::mkdtemp(pattern.data());
    }
    ~SheetCommandFileTest() override { fs::remove_all(folder); }

    fs::path folder;
};

TEST_F(SheetCommandFileTest, ANamedPrinterFileGetsTheSheetAfterWhatItHolds) {
    const fs::path path = folder / "sheets.prn";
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
    EXPECT_FALSE(fs::exists(path));
    const std::string message = errors.str();
    EXPECT_THAT(message, HasSubstr("--frequency"));
    EXPECT_EQ(message.find('\n'), message.size() - 1);  // one line
}

TEST_F(SheetCommandFileTest, AMissingFolderIsDeviceUnavailable) {
    std::vector<std::string> arguments = SampleDesignArguments();
    arguments.insert(arguments.end(), {"--printer", (folder / "missing" / "sheet.prn").string()});
    std::ostringstream errors;
    EXPECT_EQ(RunSheetCommand(arguments, errors), 1);
    EXPECT_EQ(errors.str(), "Device unavailable\n");
}

TEST(SheetCommandHelpTest, HelpGoesToStandardOutput) {
    std::ostringstream errors;
    ::testing::internal::CaptureStdout();
    const int status = RunSheetCommand({"--help"}, errors);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output, SheetUsageText());
    EXPECT_THAT(output, HasSubstr("--deviation DEV"));
    EXPECT_EQ(errors.str(), "");
}

}  // namespace
}  // namespace loopcalc

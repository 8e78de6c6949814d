/*
 * Exercises ReadOptions and the helpers around it on small made-up commands, so the tests do not
 * hang on the program's real option table. The declarations at the top are shared by the tests and
 * joined into command lists by address. A test reads a list of arguments against one of these
 * commands, then looks at the problem text, the values, the operands or the help and version
 * marks. Later tests cover the clash of two outputs, the quoting of echoed values, and the
 * synopsis and help text.
 */
#include "shell/option_reader.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace loopcalc {
namespace {

// Refuses odd lengths only, so a test picks the outcome by counting bytes: "ab" passes, "abc" is
// refused.
std::string EvenProblem(const std::string& value) {
    return value.size() % 2 == 0 ? "" : "must have an even length";
}

constexpr std::array<std::string_view, 2> kModeWords = {"fast", "slow"};
// The `true` makes --name required, so a read that is to succeed against these commands has to
// carry it.
const OptionDeclaration kName{"--name", OptionKind::kValue, "TEXT", {}, nullptr, true, "a name"};
const OptionDeclaration kEven{"--even", OptionKind::kValue, "TEXT", {}, EvenProblem,
                              false,    "an even text"};
const OptionDeclaration kLoud{"--loud", OptionKind::kFlag, "", {}, nullptr, false, "loudly"};
const OptionDeclaration kMode{
    "--mode", OptionKind::kOptionalValue, "fast|slow", kModeWords, nullptr, false, "the mode"};
const CommandOptions kCommand{"try", "", {&kName, &kEven, &kLoud, &kMode}, {}};
// The third list is what the command takes; the fourth pairs an option it does not take with the
// reason to give.
const CommandOptions kCommandWithFile{
    "try", "FILE", {&kName, &kEven}, {{"--loud", "this command is quiet"}}};

TEST(OptionReaderTest, BothFormsOfAValueAndTheLastOneGivenCounts) {
    // --name comes twice and the second replaces "first". Its argument is split at the first
    // equals sign alone, so "--name=a=b" gives "a=b".
    const OptionValues read =
        ReadOptions({"--name", "first", "--even=ab", "--loud", "--name=a=b"}, kCommand);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.Value("--name"), "a=b");
    EXPECT_EQ(read.Value("--even"), "ab");
    EXPECT_TRUE(read.Given("--loud"));
    // A flag that was given has an empty value, while an option not given has none at all; the two
    // must stay distinct.
    EXPECT_EQ(read.Value("--loud"), "");
    EXPECT_FALSE(read.Given("--mode"));
    EXPECT_EQ(read.Value("--mode"), std::nullopt);
    // One dash starts a value like "-3.27", and "-" alone is standard output.
    EXPECT_EQ(ReadOptions({"--name", "-3.27"}, kCommand).Value("--name"), "-3.27");
    EXPECT_EQ(ReadOptions({"--name", "-"}, kCommand).Value("--name"), "-");
}

TEST(OptionReaderTest, AnOptionalValueIsTakenOnlyWhenItIsOneOfItsWords) {
    // `mode` is the value expected after the read. In the last row the second --mode has no word,
    // and since the last one given counts, the earlier "slow" is gone.
    const struct {
        std::vector<std::string> tail;
        const char* mode;
        const char* problem;
    } cases[] = {
        {{"--mode"}, "", ""},
        {{"--mode", "slow"}, "slow", ""},
        {{"--mode=fast"}, "fast", ""},
        {{"--mode", "--loud"}, "", ""},
        {{"--mode", "medium"}, "", "unexpected argument \"medium\""},
        {{"--mode=medium"}, "", "--mode \"medium\": must be fast or slow"},
        {{"--mode", "slow", "--mode"}, "", ""},
    };
    for (const auto& item : cases) {
        // Without the required --name the rows that expect no problem would report it as missing.
        std::vector<std::string> arguments = {"--name", "x"};
        arguments.insert(arguments.end(), item.tail.begin(), item.tail.end());
        const OptionValues read = ReadOptions(arguments, kCommand);
        EXPECT_EQ(read.problem, item.problem) << item.tail.back();
        if (read.problem.empty()) {
            EXPECT_EQ(read.Value("--mode"), item.mode) << item.tail.back();
        }
    }
}

// The first problem in the order of the arguments, then an operand, a required option missing
// and a refused value.
TEST(OptionReaderTest, EachKindOfProblemInOneLine) {
    // The last two rows fix the precedence. "--colour" stands before the bare "--name", so it is
    // the one reported. "--loud=1" wins over the refused "abc" before it, because values are
    // checked only after the arguments have been gone through and --name looked for.
    const struct {
        std::vector<std::string> arguments;
        const char* problem;
    } cases[] = {
        {{"--name"}, "--name needs a value"},
        {{"--name="}, "--name needs a value"},
        {{"--name", ""}, "--name needs a value"},
        {{"--name", "--loud"}, "--name needs a value"},  // never takes the next option
        {{"--name", "--"}, "--name needs a value"},
        {{"--name", "x", "--loud=yes"}, "--loud takes no value"},
        {{"--name", "x", "--colour"}, "unknown option \"--colour\""},
        {{"--name", "x", "--colour=red"}, "unknown option \"--colour\""},
        {{"--name", "x", "-v"}, "unknown option \"-v\""},
        {{"--name", "x", "extra"}, "unexpected argument \"extra\""},
        {{"--name", "x", "-"}, "unexpected argument \"-\""},
        {{"--name", "x", "--", "--loud"}, "unexpected argument \"--loud\""},
        {{"--even", "abc"}, "--name is missing"},
        {{"--name", "x", "--even", "abc"}, "--even \"abc\": must have an even length"},
        {{"--colour", "--name"}, "unknown option \"--colour\""},
        {{"--even", "abc", "--loud=1"}, "--loud takes no value"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(ReadOptions(item.arguments, kCommand).problem, item.problem)
            << item.arguments.back();
    }
}

TEST(OptionReaderTest, AnotherCommandsOptionCanBeRefusedWithItsReason) {
    // --loud is in this command's refused list and gets its reason; --mode is in neither list, so
    // it is simply unknown.
    EXPECT_EQ(ReadOptions({"--name", "x", "--loud", "a"}, kCommandWithFile).problem,
              "--loud is not taken: this command is quiet");
    EXPECT_EQ(ReadOptions({"--name", "x", "--mode", "a"}, kCommandWithFile).problem,
              "unknown option \"--mode\"");
}

TEST(OptionReaderTest, DoubleDashEndsTheOptions) {
    const OptionValues read = ReadOptions({"--name", "x", "--", "--even"}, kCommandWithFile);
    EXPECT_EQ(read.problem, "");
    EXPECT_EQ(read.operands, std::vector<std::string>{"--even"});
    EXPECT_FALSE(read.Given("--even"));
    EXPECT_EQ(ReadOptions({"--name", "x", "--"}, kCommand).problem, "");
    EXPECT_EQ(ReadOptions({"--name", "x"}, kCommandWithFile).problem, "FILE is missing");
    // An operand may stand before the options: "a" fills FILE, which leaves "b" as one too many.
    EXPECT_EQ(ReadOptions({"a", "--name", "x", "b"}, kCommandWithFile).problem,
              "unexpected argument \"b\"");
    // After "--", --help is a file's name.
    EXPECT_FALSE(ReadOptions({"--name", "x", "--", "--help"}, kCommandWithFile).help);
}

// --loud as a flag for standard output, --name and --picture as outputs whose "-" is.
const OptionDeclaration kPicture{"--picture", OptionKind::kValue, "FILE", {}, nullptr, false,
                                 "a file"};

TEST(OptionReaderTest, TwoOutputsOnStandardOutputAreNamed) {
    const struct {
        std::vector<std::string> arguments;
        std::string problem;
    } cases[] = {
        {{"--name", "-"}, ""},
        {{"--name", "-", "--picture", "b.svg"}, ""},
        {{"--name", "a", "--picture", "b.svg", "--loud"}, ""},
        {{"--name", "-", "--loud"},
         "--name - and --loud both write to standard output: give one of them a file or leave "
         "it out"},
        {{"--picture", "-", "--name", "-"},
         "--name - and --picture - both write to standard output"},
    };
    const CommandOptions outputs{"try", "", {&kName, &kLoud, &kPicture}, {}};
    for (const auto& item : cases) {
        const OptionValues read = ReadOptions(item.arguments, outputs);
        // The message follows the order of this list, not that of the arguments: "--picture -
        // --name -" still names --name first. --loud is a flag, so being given is enough to count
        // as an output.
        const std::string problem = TwoOnStandardOutput(read, {&kName, &kPicture, &kLoud});
        if (item.problem.empty()) {
            EXPECT_EQ(problem, "") << item.arguments.size();
        } else {
            // A search for the last match that may start only at 0 tests for a prefix, so a row
            // may give just the beginning of the message.
            EXPECT_EQ(problem.rfind(item.problem, 0), 0U) << problem;
        }
    }
}

TEST(OptionReaderTest, HelpAndVersionWinOverAnyProblemTheFirstOfThem) {
    // Each row also holds something that would be a problem by itself; in the third, --help stands
    // where the value of --name should.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--colour", "--help"},
          {"-h", "--version"},
          {"--name", "--help"},
          {"--even", "abc", "--help", "extra"}}) {
        const OptionValues read = ReadOptions(arguments, kCommand);
        EXPECT_TRUE(read.help) << arguments.front();
        EXPECT_FALSE(read.version) << arguments.front();
        EXPECT_EQ(read.problem, "") << arguments.front();
    }
    const OptionValues version = ReadOptions({"--version", "--help", "--colour"}, kCommand);
    EXPECT_TRUE(version.version);
    EXPECT_FALSE(version.help);
}

TEST(OptionReaderTest, AValueEchoedIsCutToSixtyBytesOnOnePlainLine) {
    const std::string sixty(60, '7');
    // The limit counts the bytes between the quotes, without the dots: 60 are shown whole, 61
    // become 60 and "...".
    EXPECT_EQ(Quoted(sixty), '"' + sixty + '"');
    EXPECT_EQ(Quoted(sixty + "8"), '"' + sixty + "...\"");
    const std::string flood(10'000, 'x');
    // The value has 10,001 bytes, an odd number, so the check refuses it and the message has to
    // echo it.
    EXPECT_EQ(ReadOptions({"--name", "x", "--even", flood + "y"}, kCommand).problem,
              "--even \"" + std::string(60, 'x') + "...\": must have an even length");
    // The two dashes count towards the sixty, which leaves room for 58 of the x's.
    EXPECT_EQ(ReadOptions({"--" + flood}, kCommand).problem,
              "unknown option \"--" + std::string(58, 'x') + "...\"");
    // A character of several bytes across the cut is left out whole.
    EXPECT_EQ(Quoted(std::string(59, 'a') + "\u00e9b"), '"' + std::string(59, 'a') + "...\"");
    // The text is five bytes long, so it is refused; the escape byte must come out as "\e" and not
    // reach the terminal raw.
    EXPECT_EQ(ReadOptions({"--name", "x", "--even", "8\x1b[2J"}, kCommand).problem,
              "--even \"8\\e[2J\": must have an even length");
    EXPECT_EQ(Quoted("a\nb\tc\x07\x7f"), "\"a\\nb\\tc\\x07\\x7f\"");
}

TEST(OptionReaderTest, TheSynopsisWrapsUnderTheFirstOption) {
    // Brackets mark what may be left out: the whole option, and inside it the word of an option
    // whose value is optional.
    EXPECT_EQ(SynopsisOf(kCommand, "Usage: "),
              "Usage: loopcalc try --name TEXT [--even TEXT] [--loud] [--mode [fast|slow]]\n");
    // Twelve copies are enough to force a wrap. "usage: loopcalc try FILE" takes 24 characters and
    // each copy 14 more, so three reach 66 and a fourth would make 80, over the limit of 79.
    const OptionDeclaration* many[12];
    std::fill(std::begin(many), std::end(many), &kEven);
    const CommandOptions wide{"try", "FILE", OptionList(std::begin(many), std::end(many)), {}};
    const std::string synopsis = SynopsisOf(wide, "usage: ");
    std::istringstream lines(synopsis);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("usage: loopcalc try FILE [--even TEXT] [--even TEXT]", 0), 0U);
    EXPECT_LE(line.size(), 79U);
    while (std::getline(lines, line)) {
        // Nineteen is the width of "usage: loopcalc try", so the continued lines start below what
        // follows the command's word.
        EXPECT_EQ(line.rfind(std::string(19, ' ') + " [--even TEXT]", 0), 0U) << line;
        EXPECT_LE(line.size(), 79U);
    }
}

TEST(OptionReaderTest, EachOptionsHelpLineOnceInAColumn) {
    // Both commands take --name and --even, yet each is listed once, where it first appears.
    const CommandOptions* commands[] = {&kCommand, &kCommandWithFile};
    EXPECT_EQ(OptionHelpOf(commands),
              "  --name TEXT         a name\n"
              "  --even TEXT         an even text\n"
              "  --loud              loudly\n"
              "  --mode fast|slow    the mode\n");
}

}  // namespace
}  // namespace loopcalc

/*
 * Checks the parser on literal texts, then the order of lookup with real environment variables and
 * a temporary file.
 */
#include "platform/system_paper.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace loopcalc {
namespace {

TEST(SystemPaperTest, TheFirstWordOfTheFirstLineThatIsNotACommentNamesThePaper) {
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"a4\n", "a4"},
        {"# the paper\n\n  Letter  \n", "letter"},
        {"#a4\nlegal extra\n", "legal"},
        {"", ""},
        {"# nothing\n   \n", ""},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(PaperNameInConfiguration(item.text), item.name) << item.text;
    }
}

// PAPERSIZE wins over the file PAPERCONF names; without either the file decides.
TEST(SystemPaperTest, TheVariableWinsOverTheFile) {
    // The process id in the name keeps test processes running at the same time from sharing a
    // file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("loopcalc-papersize-" + std::to_string(getpid()));
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read below.
    std::ofstream(file) << "letter\n";
    ASSERT_EQ(setenv("PAPERCONF", file.c_str(), 1), 0);
    ASSERT_EQ(setenv("PAPERSIZE", "A4", 1), 0);
    EXPECT_EQ(SystemPaperSetting().name, "a4");
    EXPECT_EQ(SystemPaperSetting().source, "PAPERSIZE");
    // PAPERCONF has been set all along, so removing PAPERSIZE alone must make the file's name
    // appear.
    ASSERT_EQ(unsetenv("PAPERSIZE"), 0);
    EXPECT_EQ(SystemPaperSetting().name, "letter");
    EXPECT_EQ(SystemPaperSetting().source, file.string());
    ASSERT_EQ(unsetenv("PAPERCONF"), 0);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace loopcalc

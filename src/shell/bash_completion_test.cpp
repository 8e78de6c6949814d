#include "shell/bash_completion.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "shell/command_table.h"
#include "shell/option_table.h"

namespace loopcalc {
namespace {

constexpr std::array<std::string_view, 2> kTwoWords = {"up", "down"};

OptionDeclaration Declared(std::string_view name, OptionKind kind, std::string_view valueName,
                           std::span<const std::string_view> words = {}) {
    return {name, kind, valueName, words, nullptr, false, "", false};
}

TEST(BashCompletionTest, ChoicesAreTheWordsADeclarationShows) {
    const struct {
        OptionDeclaration option;
        std::vector<std::string_view> choices;
    } cases[] = {
        {Declared("--sense", OptionKind::kValue, "rhcp|lhcp"), {"rhcp", "lhcp"}},
        {Declared("--paper", OptionKind::kValue, "a4|letter|full"), {"a4", "letter", "full"}},
        {Declared("--soil", OptionKind::kValue, "very-dry"), {"very-dry"}},
        {Declared("--tune", OptionKind::kOptionalValue, "up|down", kTwoWords), {"up", "down"}},
        // A value of any text, a range, a file, a flag: none.
        {Declared("--aspect", OptionKind::kValue, "AR|LO:HI"), {}},
        {Declared("--jobs", OptionKind::kValue, "N"), {}},
        {Declared("--mode", OptionKind::kValue, "fast|N"), {}},
        {Declared("--output", OptionKind::kValue, "FILE"), {}},
        {Declared("--both", OptionKind::kValue, "a||b"), {}},
        {Declared("--json", OptionKind::kFlag, ""), {}},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(ChoicesOf(entry.option), entry.choices) << entry.option.name;
    }
}

TEST(BashCompletionTest, FilesAreTheValuesShownAsAFileOrAPrinter) {
    EXPECT_TRUE(NamesAFile("FILE"));
    EXPECT_TRUE(NamesAFile("FILE|-"));
    EXPECT_TRUE(NamesAFile("PRINTER"));
    EXPECT_FALSE(NamesAFile("FILES"));
    EXPECT_FALSE(NamesAFile("N"));
    EXPECT_FALSE(NamesAFile(""));
}

// The words the completion offers for an option are the words the option takes: each is
// read without a problem, and a word that is not one of them is refused.
TEST(BashCompletionTest, EveryDeclaredChoiceIsTakenAndNothingElse) {
    std::vector<const CommandOptions*> lists = {&ProgramOptions(), &CompletionOptions()};
    for (const Command& command : Commands()) {
        lists.push_back(&command.options());
    }
    int choices = 0;
    for (const CommandOptions* list : lists) {
        for (const OptionDeclaration* option : list->options) {
            const CommandOptions alone{"", "", {option}, {}};
            for (const std::string_view choice : ChoicesOf(*option)) {
                ++choices;
                const std::string given = std::string(option->name) + "=" + std::string(choice);
                EXPECT_EQ(ReadOptions({given}, alone).problem, "") << given;
            }
            if (!ChoicesOf(*option).empty()) {
                const std::string other = std::string(option->name) + "=none-of-these";
                EXPECT_NE(ReadOptions({other}, alone).problem, "") << other;
            }
        }
    }
    // --sense, --tune, --paper and --completion at least.
    EXPECT_GE(choices, 2 + 2 + 3 + 1);
}

// The script puts every word in bash's own words lists and case patterns unquoted or in double
// quotes: a word of anything but letters, digits and dashes would break it.
TEST(BashCompletionTest, EveryWordTheScriptCarriesIsPlain) {
    const auto plain = [](std::string_view word) {
        return !word.empty() &&
               word.find_first_not_of(
                   "abcdefghijklmnopqrstuvwxyz"
                   "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") == std::string_view::npos;
    };
    std::vector<std::string_view> words = {kCompletionOption.name};
    for (const Command& command : Commands()) {
        words.push_back(command.options().command);
        if (!command.otherSpelling.empty()) {
            words.push_back(command.otherSpelling);
        }
        for (const OptionDeclaration* option : command.options().options) {
            words.push_back(option->name);
            const std::vector<std::string_view> choices = ChoicesOf(*option);
            words.insert(words.end(), choices.begin(), choices.end());
        }
    }
    for (const OptionDeclaration* option : ProgramOptions().options) {
        words.push_back(option->name);
    }
    const std::string script = BashCompletionScript();
    for (const std::string_view word : words) {
        EXPECT_TRUE(plain(word)) << word;
        EXPECT_NE(script.find(word), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace loopcalc

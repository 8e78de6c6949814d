// The command line's reader: every option declared once (its name, what it takes, the check
// of its value, its help line) and a command's arguments read against the list it takes.
//
// Usage:
//   const OptionValues read = ReadOptions(arguments, CheckOptions());
//   if (read.help) { ...the usage text on standard output, exit 0 }
//   if (!read.problem.empty()) { ...one line on standard error, exit 2 }
//   read.Value("--output")   its value (the last one given), or nullopt when not given
//   read.Given("--json")     whether the option was given
//   read.As<int>("--jobs")   the value as its check read it
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace loopcalc {

enum class OptionKind {
    kValue,          // "--name VALUE" or "--name=VALUE"
    kFlag,           // takes none
    kOptionalValue,  // takes the next argument only when it is one of the option's words
};

// A value as its check read it: a number or a text as the prompts read it, a count, a range
// LO:HI, a list of heights; none for a value kept as it was given.
using OptionValue = std::variant<std::monostate, float, int, std::pair<float, float>,
                                 std::vector<double>, std::string>;

// The check of a value: why it is refused, in the words after `--name "VALUE": `, or empty when
// it is taken. A check that reads the value into a typed one sets `typed` as it goes, so that
// the command takes the value the check read, not the text again.
class OptionCheck {
  public:
    using Plain = std::string (*)(const std::string& value);
    using Typed = std::string (*)(const std::string& value, OptionValue& typed);

    // Implicit, so that a declaration names its check function (or nullptr: any value that is
    // not empty) as it is.
    constexpr OptionCheck(std::nullptr_t = nullptr) {}
    constexpr OptionCheck(Plain plain) : plain_(plain) {}
    constexpr OptionCheck(Typed typed) : typed_(typed) {}

    bool operator==(std::nullptr_t) const { return plain_ == nullptr && typed_ == nullptr; }
    std::string operator()(const std::string& value, OptionValue& typed) const;
    std::string operator()(const std::string& value) const;

  private:
    Plain plain_ = nullptr;
    Typed typed_ = nullptr;
};

// An option that stands for others, as a design file stands for the design's options: the
// texts of the options its value gives, by name, each read as if given (unless it is given
// itself), or why the value gives none, in the words after `--name "VALUE": `.
using OptionSupply = std::string (*)(const std::string& value,
                                     std::vector<std::pair<std::string, std::string>>& supplied);

struct OptionDeclaration {
    std::string_view name;  // with its dashes: "--jobs"
    OptionKind kind = OptionKind::kValue;
    std::string_view valueName;               // as the usage shows it: "N", "rhcp|lhcp"
    std::span<const std::string_view> words;  // kOptionalValue: the values it takes
    OptionCheck check = nullptr;              // none: any value that is not empty
    bool required = false;
    std::string_view help;          // one line, short enough for its column of an 80-column --help
    bool takesEmpty = false;        // "" is a value, as an empty line is at a prompt
    OptionSupply supply = nullptr;  // the other options it gives, if it stands for them
};

using OptionList = std::vector<const OptionDeclaration*>;

// An option of other commands that a command refuses, and why: "--mean is not taken: ...".
struct OptionNotTaken {
    std::string_view name;
    std::string_view reason;
};

// A command's word, the operand it takes (none, or one such as "FILE") and its options.
struct CommandOptions {
    std::string_view command;  // "check"
    std::string_view operand;  // empty: none
    OptionList options;
    std::vector<OptionNotTaken> notTaken;
};

struct OptionValues {
    std::map<std::string, std::string, std::less<>> given;  // name to its last value
    std::map<std::string, OptionValue, std::less<>> typed;  // name to it as its check read it
    // name to the option that gave it ("--design \"o.json\""), for those not given themselves
    std::map<std::string, std::string, std::less<>> suppliedBy;
    std::vector<std::string> operands;
    bool help = false;
    bool version = false;
    std::string problem;  // one line naming the option and what is wrong with it

    bool Given(std::string_view name) const;
    std::optional<std::string> Value(std::string_view name) const;
    // The value as its check read it, when given and read as a T.
    template <typename T>
    std::optional<T> As(std::string_view name) const {
        const auto found = typed.find(name);
        if (found == typed.end() || !std::holds_alternative<T>(found->second)) {
            return std::nullopt;
        }
        return std::get<T>(found->second);
    }
};

// Reads the arguments after the command's word. --help (or -h) and --version anywhere before
// "--" win over any problem, the first of them given. Otherwise the first problem is kept: in
// the order of the arguments an unknown option, a missing value (at the end, empty unless the
// option takes it, or where the next word starts with "--", which is never a value), a value given
// to a flag; then an operand too many or missing, a required option missing, a value refused by its
// check, in the order of the command's list. "--" ends the options: every word after it is an
// operand. An option that stands for others (its supply) gives them after every argument is
// read, before the operands and the required options are counted: one given beside it wins, and
// a value it gives that its check refuses is named after it: `--design "o.json": --frequency
// "0": must not be 0 ...`.
OptionValues ReadOptions(const std::vector<std::string>& arguments, const CommandOptions& command);

// The text in double quotes, as the messages show a value given: "--points \"40\"", cut and
// on one line as CutForMessage and OnePlainLine make it.
std::string Quoted(std::string_view text);

// "-" as an output path: standard output.
inline constexpr std::string_view kStandardOutputPath = "-";

// Of `outputs`, each a flag that asks for its output on standard output (--json) or an
// option whose "-" does (--svg -): where two are given, "--svg - and --json both write to
// standard output: give one of them a file or leave it out"; empty while one or none is.
std::string TwoOnStandardOutput(const OptionValues& read,
                                std::initializer_list<const OptionDeclaration*> outputs);

// `lead` then "loopcalc check --tube MM ... [--json]", its lines within 80 columns, the later
// ones under the first option.
std::string SynopsisOf(const CommandOptions& command, std::string_view lead);

// "  --jobs N            nec2c runs at once, ..." for each option of the commands, once each
// (an option declared twice under one name, as the optimiser's --aspect, once each way), in
// the order they first come.
std::string OptionHelpOf(std::span<const CommandOptions* const> commands);

}  // namespace loopcalc

/*
 * Reads a command's arguments against its declared options in passes, and writes the usage text
 * from the same declarations. The first pass sorts the arguments into operands and raw option
 * texts; then options that stand for others add theirs, and last the operand count, the required
 * options and the values are checked. Each pass runs only if the ones before it found no problem,
 * so one problem at most is reported, and a request for help or the version ends the reading after
 * the first pass. The passes share one OptionValues, whose raw texts the checks turn into typed
 * values.
 */
#include "shell/option_reader.h"

#include <algorithm>
#include <cstddef>

#include "console/message_text.h"

namespace loopcalc {
namespace {

// Gives nullptr for a name the command does not declare. The list itself must hold no null
// pointers, as each one tried is dereferenced.
const OptionDeclaration* Find(const OptionList& options, std::string_view name) {
    const auto found =
        std::find_if(options.begin(), options.end(),
                     [&](const OptionDeclaration* option) { return option->name == name; });
    return found == options.end() ? nullptr : *found;
}

bool IsOneOf(std::span<const std::string_view> words, std::string_view text) {
    return std::find(words.begin(), words.end(), text) != words.end();
}

std::string WordList(std::span<const std::string_view> words) {
    std::string list;
    for (std::size_t index = 0; index < words.size(); ++index) {
        // The separator goes before each word but the first, and the last one gets " or ": two
        // words read "ar or swr", three "a, b or c".
        list += index == 0 ? "" : index + 1 == words.size() ? " or " : ", ";
        list += words[index];
    }
    return list;
}

// An option and what follows it in the synopsis: "--tune [ar|swr]", "[--json]".
std::string SynopsisWord(const OptionDeclaration& option) {
    std::string word(option.name);
    // The inner brackets belong to the value and the outer ones to the option, so an optional one
    // reads "[--tune [ar|swr]]".
    if (option.kind == OptionKind::kOptionalValue) {
        word.append(" [").append(option.valueName).append("]");
    } else if (option.kind == OptionKind::kValue) {
        word.append(" ").append(option.valueName);
    }
    return option.required ? word : "[" + word + "]";
}

constexpr std::size_t kTerminalWidth = 80;
// The column where the help texts start, which leaves them 58 of the 80 columns.
constexpr std::size_t kHelpColumn = 22;

// Reads one argument that names an option, at `index`; moves `index` past a value it takes.
void ReadOption(const std::vector<std::string>& arguments, std::size_t& index,
                const CommandOptions& command, OptionValues& read, std::string& problem) {
    const std::string& argument = arguments[index];
    // Only a word with two dashes is split, and at its first "=": "--svg=a=b" gives the name
    // "--svg" and the value "a=b". Without "=" the position is npos, and the substr below takes
    // the whole argument as the name.
    const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string::npos;
    const std::string name = argument.substr(0, equals);
    const std::optional<std::string> inlineValue =
        equals == std::string::npos ? std::nullopt
                                    : std::optional<std::string>(argument.substr(equals + 1));
    // Keeps the first problem and drops later ones, since reading goes on after a problem so that
    // a later --help is still seen.
    const auto note = [&problem](std::string text) {
        if (problem.empty()) {
            problem = std::move(text);
        }
    };
    const OptionDeclaration* option = Find(command.options, name);
    if (option == nullptr) {
        // An option known from other commands gets the reason it is refused here instead of being
        // called unknown.
        const auto refused =
            std::find_if(command.notTaken.begin(), command.notTaken.end(),
                         [&](const OptionNotTaken& other) { return other.name == name; });
        note(refused == command.notTaken.end()
                 ? "unknown option " + Quoted(name)
                 : name + " is not taken: " + std::string(refused->reason));
        return;
    }
    const bool hasNext = index + 1 < arguments.size();
    switch (option->kind) {
        case OptionKind::kFlag:
            if (inlineValue) {
                note(name + " takes no value");
                return;
            }
            // The empty text only marks the flag as present; Given looks for the name, not for
            // what is stored.
            read.given[name] = "";
            return;
        case OptionKind::kOptionalValue:
            if (inlineValue && !IsOneOf(option->words, *inlineValue)) {
                note(name + " " + Quoted(*inlineValue) + ": must be " + WordList(option->words));
                return;
            }
            if (inlineValue) {
                read.given[name] = *inlineValue;
            } else {
                // The next argument is taken only if it is one of the option's words; otherwise it
                // stays for the loop in ReadOptions, which may read it as an operand. The empty
                // value then stored tells that the option came without a word.
                const bool takesNext = hasNext && IsOneOf(option->words, arguments[index + 1]);
                read.given[name] = takesNext ? arguments[++index] : "";
            }
            return;
        case OptionKind::kValue:
            break;
    }
    std::optional<std::string> value = inlineValue;
    // Only two dashes stop a word from being taken, so "-5" and "-" pass as values. "--name=" has
    // an inline value, though an empty one, and so never takes the next argument.
    if (!value && hasNext && !arguments[index + 1].starts_with("--")) {
        // A missing value must not take the next option with it.
        value = arguments[++index];
    }
    if (!value || (value->empty() && !option->takesEmpty)) {
        note(name + " needs a value");
        return;
    }
    // Assigning instead of inserting makes the last of several uses win.
    read.given[name] = std::move(*value);
}

// The options that those given stand for, where not given themselves; or the first problem.
std::string Supplied(OptionValues& read, const CommandOptions& command) {
    // Goes by the order of the command's list, not of the arguments. Once a name is supplied it
    // counts as given, so the first supplier of a name wins, and a supplied option that itself
    // stands for others is expanded only if it comes later in the list.
    for (const OptionDeclaration* option : command.options) {
        const std::optional<std::string> value = read.Value(option->name);
        if (option->supply == nullptr || !value) {
            continue;
        }
        const std::string source = std::string(option->name) + " " + Quoted(*value);
        // Standard input holds one file: an operand's or the one this option reads, not both.
        if (*value == "-" &&
            std::find(read.operands.begin(), read.operands.end(), "-") != read.operands.end()) {
            return source + ": standard input is " + std::string(command.operand) +
                   "'s (-) too: one of them must be a file";
        }
        std::vector<std::pair<std::string, std::string>> supplied;
        if (std::string reason = option->supply(*value, supplied); !reason.empty()) {
            return source + ": " + reason;
        }
        for (auto& [name, text] : supplied) {
            // A name the command does not declare is dropped without a problem, so one source can
            // serve commands that take different options. `source` is kept so that a refusal of
            // the value can name where it came from.
            if (Find(command.options, name) != nullptr && !read.Given(name)) {
                read.given[name] = std::move(text);
                read.suppliedBy[name] = source;
            }
        }
    }
    return "";
}

// The problems that need every argument read: operands, required options, refused values.
std::string ProblemOfValues(OptionValues& read, const CommandOptions& command) {
    const std::size_t operandsTaken = command.operand.empty() ? 0 : 1;
    if (read.operands.size() > operandsTaken) {
        // The count taken is also the index of the first operand too many: with one taken and two
        // given, operands[1] is named.
        return "unexpected argument " + Quoted(read.operands[operandsTaken]);
    }
    if (read.operands.size() < operandsTaken) {
        return std::string(command.operand) + " is missing";
    }
    // A loop of its own, so that a missing option is reported before any refused value, wherever
    // the two stand in the list.
    for (const OptionDeclaration* option : command.options) {
        if (option->required && !read.Given(option->name)) {
            return std::string(option->name) + " is missing";
        }
    }
    for (const OptionDeclaration* option : command.options) {
        const std::optional<std::string> value = read.Value(option->name);
        if (!value || option->check == nullptr) {
            continue;
        }
        OptionValue typed;
        if (std::string reason = option->check(*value, typed); !reason.empty()) {
            // An empty value is taken as an empty line at a prompt is: say that it was empty.
            // Appended piece by piece, as below, for GCC 12's false -Wrestrict alarm at -O3.
            const auto source = read.suppliedBy.find(option->name);
            std::string problem;
            if (source != read.suppliedBy.end()) {
                problem += source->second;
                problem += ": ";
            }
            problem += option->name;
            if (value->empty()) {
                problem += " is empty, which the prompts read as 0";
            } else {
                problem += ' ';
                problem += Quoted(*value);
            }
            return problem + ": " + reason;
        }
        // Reached only when the check took the value. A check of the plain kind leaves `typed` as
        // std::monostate, so As finds no number or text there and the command must use Value.
        read.typed[std::string(option->name)] = std::move(typed);
    }
    return "";
}

}  // namespace

// Appended to a string of its own: GCC 12 at -O3 takes "literal" + std::string for an
// overlapping copy (-Wrestrict), a known false alarm of its string inlining.
std::string Quoted(std::string_view text) {
    return std::string(1, '"').append(EchoedValue(text)).append(1, '"');
}

std::string TwoOnStandardOutput(const OptionValues& read,
                                std::initializer_list<const OptionDeclaration*> outputs) {
    std::vector<std::string> onIt;
    for (const OptionDeclaration* output : outputs) {
        const std::optional<std::string> value = read.Value(output->name);
        // A flag counts as soon as it is given, another option only when its value is "-". An
        // option not given is nullopt, which never equals the path.
        if (output->kind == OptionKind::kFlag ? value.has_value() : value == kStandardOutputPath) {
            onIt.push_back(std::string(output->name) +
                           (output->kind == OptionKind::kFlag ? "" : " -"));
        }
    }
    if (onIt.size() < 2) {
        return "";
    }
    // With three or more, only the first two in the order of `outputs` are named.
    return onIt[0] + " and " + onIt[1] +
           " both write to standard output: give one of them a file or leave it out";
}

std::string OptionCheck::operator()(const std::string& value, OptionValue& typed) const {
    // With neither function set the answer is empty, which means the value is taken.
    return typed_ != nullptr ? typed_(value, typed) : plain_ != nullptr ? plain_(value) : "";
}

std::string OptionCheck::operator()(const std::string& value) const {
    OptionValue ignored;
    return (*this)(value, ignored);
}

bool OptionValues::Given(std::string_view name) const {
    return given.find(name) != given.end();
}

std::optional<std::string> OptionValues::Value(std::string_view name) const {
    const auto found = given.find(name);
    if (found == given.end()) {
        return std::nullopt;
    }
    return found->second;
}

OptionValues ReadOptions(const std::vector<std::string>& arguments, const CommandOptions& command) {
    OptionValues read;
    std::string problem;
    bool optionsEnded = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // A lone "-" is an operand, and after "--" every word is, even one that looks like an
        // option. This test must come first for that to hold.
        if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
            read.operands.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help" || argument == "-h") {
            // Each of the two is set only if the other is not yet, so the first one given stays
            // and both are never true together.
            read.help = !read.version;
        } else if (argument == "--version") {
            read.version = !read.help;
        } else {
            // `index` goes by reference: ReadOption moves it onto a value it takes, and the loop
            // then steps past that value.
            ReadOption(arguments, index, command, read, problem);
        }
    }
    // Returns before any supply or check function runs, and with `problem` left empty even if one
    // was noted.
    if (read.help || read.version) {
        return read;
    }
    if (problem.empty()) {
        problem = Supplied(read, command);
    }
    read.problem = problem.empty() ? ProblemOfValues(read, command) : problem;
    return read;
}

std::string SynopsisOf(const CommandOptions& command, std::string_view lead) {
    std::string text = std::string(lead) + "loopcalc";
    if (!command.command.empty()) {
        text.append(" ").append(command.command);
    }
    // Later lines get indent - 1 spaces and then the space before the word, which puts them under
    // the first word. For "loopcalc check", 14 characters, that is 14 spaces and one more.
    const std::size_t indent = text.size() + 1;
    std::size_t lineStart = 0;
    std::vector<std::string> words;
    if (!command.operand.empty()) {
        words.emplace_back(command.operand);
    }
    for (const OptionDeclaration* option : command.options) {
        words.push_back(SynopsisWord(*option));
    }
    for (const std::string& word : words) {
        // Counts the space before the word and keeps lines to 79 characters: at 70, a word of 8
        // still fits (79) and one of 9 starts a new line (80).
        if (text.size() - lineStart + 1 + word.size() > kTerminalWidth - 1) {
            text += "\n";
            lineStart = text.size();
            text += std::string(indent - 1, ' ');
        }
        text += " " + word;
    }
    return text + "\n";
}

std::string OptionHelpOf(std::span<const CommandOptions* const> commands) {
    std::string text;
    std::vector<const OptionDeclaration*> shown;
    for (const CommandOptions* command : commands) {
        for (const OptionDeclaration* option : command->options) {
            // Both name and help must match to count as a repeat, so one name with two different
            // help lines is shown twice.
            if (std::any_of(shown.begin(), shown.end(), [&](const OptionDeclaration* other) {
                    return other->name == option->name && other->help == option->help;
                })) {
                continue;
            }
            shown.push_back(option);
            std::string head = "  " + std::string(option->name);
            if (option->kind != OptionKind::kFlag) {
                head.append(" ").append(option->valueName);
            }
            // At least two spaces must part the head from its help. "  --jobs N" has 10 characters
            // and gets 12 spaces; a head of 21 or more puts the help on a line of its own, which
            // also keeps the subtraction from going below zero.
            head += head.size() + 2 > kHelpColumn ? "\n" + std::string(kHelpColumn, ' ')
                                                  : std::string(kHelpColumn - head.size(), ' ');
            text += head + std::string(option->help) + "\n";
        }
    }
    return text;
}

}  // namespace loopcalc

/*
 * Turns the command table and the option declarations into the text of a bash script; nothing here
 * runs at the prompt. The commands are first gathered into one list, with the options given
 * without a command as a nameless last entry. From that list come a shell function that tells how
 * an option's value is completed and one case branch for each entry, set between two constant
 * pieces of script. The branches assign shell variables such as options, valued and operand that
 * the constant text declares and reads, so both sides must keep the same names.
 */
#include "shell/bash_completion.h"

#include <algorithm>
#include <utility>

#include "shell/command_table.h"
#include "shell/option_table.h"

namespace loopcalc {
namespace {

// The one shell the script is written for.
constexpr std::string_view kShell = "bash";

// An empty result means the value is accepted; anything else is the text of the refusal, here
// "must be bash".
std::string CompletionProblem(const std::string& value) {
    return value == kShell ? "" : "must be " + std::string(kShell);
}

// The words of a value's name between its bars: "a4|letter|full" is three.
std::vector<std::string_view> BarredWords(std::string_view valueName) {
    // The views point into the caller's text, which has to outlive them.
    std::vector<std::string_view> words;
    // The test is <= so that an empty word at the end is kept: "a||b" gives a, an empty word and
    // b, and an empty name gives one empty word. The result therefore has at least one word.
    for (std::size_t start = 0; start <= valueName.size();) {
        // Without a further bar, find gives npos, which min cuts down to the size; start then
        // passes the size and the loop ends.
        const std::size_t bar = std::min(valueName.find('|', start), valueName.size());
        words.push_back(valueName.substr(start, bar - start));
        start = bar + 1;
    }
    return words;
}

// Digits and dashes are allowed too, so "a4" and "very-dry" pass, while "N", "LO:HI" and the empty
// word do not.
bool IsLowerCaseWord(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// A command as the script completes it: its words, the one the script calls it by, its
// options (the program's own word: its two ways of being called) and whether it takes a file.
struct CompletedCommand {
    // Empty only in the entry for the program's own options, which is how CommandBranch recognises
    // it.
    std::vector<std::string_view> words;
    std::string_view name;
    std::vector<const OptionDeclaration*> options;
    std::string_view operand;
};

// The program's own entry has to come last: its branch is the catch-all "*)", and bash takes the
// first branch that matches, so a command after it would not be reached.
std::vector<CompletedCommand> CompletedCommands() {
    std::vector<CompletedCommand> commands;
    for (const Command& command : Commands()) {
        const CommandOptions& options = command.options();
        CompletedCommand completed{
            {options.command}, options.command, options.options, options.operand};
        // The second spelling selects the same branch but does not become the name, so the value
        // patterns need only one spelling.
        if (!command.otherSpelling.empty()) {
            completed.words.push_back(command.otherSpelling);
        }
        commands.push_back(std::move(completed));
    }
    CompletedCommand program{{}, "", ProgramOptions().options, ""};
    // The insertion goes into this entry's copy of the list and leaves ProgramOptions() as it was.
    program.options.insert(program.options.end(), CompletionOptions().options.begin(),
                           CompletionOptions().options.end());
    commands.push_back(std::move(program));
    return commands;
}

// An empty list gives an empty string, which ValueCompletion hands on as "nothing to offer".
std::string Joined(const std::vector<std::string_view>& words) {
    std::string text;
    for (const std::string_view word : words) {
        text.append(text.empty() ? "" : " ").append(word);
    }
    return text;
}

// "--tube --allowance ... --help --version", and the names of those of one kind, each between
// spaces (" --tube --allowance "), as the script looks a word up in them.
std::string OptionWords(const CompletedCommand& command) {
    std::vector<std::string_view> names;
    for (const OptionDeclaration* option : command.options) {
        names.push_back(option->name);
    }
    // These two are added by hand and not looked up in the declarations, so each entry offers
    // them.
    names.insert(names.end(), {"--help", "--version"});
    return Joined(names);
}

// The blanks around each name let the script search for a whole word, so a name that begins a
// longer one is not mistaken for it. With no option of the kind the result is a single blank,
// which no name matches.
std::string NamesOfKind(const CompletedCommand& command, OptionKind kind) {
    std::string names = " ";
    for (const OptionDeclaration* option : command.options) {
        if (option->kind == kind) {
            names.append(option->name).append(" ");
        }
    }
    return names;
}

// What a value is completed with in the script: ":file", the words it takes, or nothing.
std::string ValueCompletion(const OptionDeclaration& option) {
    // The file test goes first: "FILE|-" is completed with file names, and its dash is not
    // offered.
    return NamesAFile(option.valueName) ? ":file" : Joined(ChoicesOf(option));
}

// _loopcalc_value: the patterns "COMMAND OPTION" of each way a value is completed.
std::string ValueFunction(const std::vector<CompletedCommand>& commands) {
    std::vector<std::pair<std::string, std::vector<std::string>>> ways;
    for (const CompletedCommand& command : commands) {
        for (const OptionDeclaration* option : command.options) {
            const std::string way = ValueCompletion(*option);
            if (way.empty()) {
                // An option that takes any text gets no pattern, so the shell function prints
                // nothing for it.
                continue;
            }
            // Options completed alike share one branch, whichever commands they belong to; the
            // branches stand in the order in which their completions are first met.
            auto found = std::find_if(ways.begin(), ways.end(),
                                      [&](const auto& each) { return each.first == way; });
            if (found == ways.end()) {
                // Inserting may move the vector's storage, so the iterator is taken anew from the
                // result.
                found = ways.insert(ways.end(), {way, {}});
            }
            // Appended to a string of its own: GCC 12 at -O3 takes "literal" + std::string for
            // an overlapping copy (-Wrestrict), as in Quoted.
            found->second.push_back(std::string(1, '"')
                                        .append(command.name)
                                        .append(" ")
                                        .append(option->name)
                                        .append(1, '"'));
        }
    }
    std::string text =
        "# What the value of option $2 of command $1 (none: the program's own word) is\n"
        "# completed with: \":file\" a file name, else the words it takes, else nothing.\n"
        "_loopcalc_value() {\n"
        "    case \"$1 $2\" in\n";
    for (const auto& [way, patterns] : ways) {
        for (std::size_t index = 0; index < patterns.size(); ++index) {
            // Patterns of one branch are joined by a bar and a continued line, and the last closes
            // with ")". For the program's own options the name is empty and the pattern starts
            // with the blank, as "$1 $2" does when $1 is empty.
            text += "    " + patterns[index] + (index + 1 < patterns.size() ? " | \\\n" : ")\n");
        }
        text += "        echo \"" + way + "\" ;;\n";
    }
    return text + "    esac\n}\n";
}

// The branch of _loopcalc's `case` that sets what a command takes.
std::string CommandBranch(const CompletedCommand& command,
                          const std::vector<CompletedCommand>& commands) {
    std::string text;
    // The catch-all branch also serves while the first word is still being typed, because the
    // script leaves word empty until COMP_CWORD is above 1. Only then are the command words, in
    // both spellings, put before the options.
    if (command.words.empty()) {
        std::vector<std::string_view> words;
        for (const CompletedCommand& each : commands) {
            words.insert(words.end(), each.words.begin(), each.words.end());
        }
        text =
            "    *)\n"
            "        options=\"" +
            OptionWords(command) +
            "\"\n"
            "        ((COMP_CWORD > 1)) || options=\"" +
            Joined(words) + " $options\"\n";
    } else {
        std::string pattern;
        for (const std::string_view word : command.words) {
            pattern.append(pattern.empty() ? "" : "|").append(word);
        }
        // The script's command is set to the main name even when the other spelling was typed,
        // since _loopcalc_value knows only that one. first=2 starts the count of operands after
        // the command word.
        text = "    " + pattern + ")\n" + "        command=" + std::string(command.name) +
               " first=2\n" + "        options=\"" + OptionWords(command) + "\"\n";
    }
    text += "        valued=\"" + NamesOfKind(command, OptionKind::kValue) + "\"\n";
    text += "        optional=\"" + NamesOfKind(command, OptionKind::kOptionalValue) + "\"\n";
    // The operand is a count that the script compares with the operands already typed. One that is
    // not a file still counts, but has an empty operandValue and so offers nothing.
    text += command.operand.empty()
                ? std::string("        operand=0\n")
                : "        operand=1 operandValue=\"" +
                      std::string(NamesAFile(command.operand) ? ":file" : "") + "\"\n";
    return text + "        ;;\n";
}

// The part of the script that is the same for every set of commands: the value or word being
// completed, the words before it, and the replies.
constexpr std::string_view kReadingTheLine = R"(_loopcalc() {
    local cur=${COMP_WORDS[COMP_CWORD]} option="" prefix="" joined=0
    local last=$((COMP_CWORD - 1))
    # "--name=VALUE": three words where "=" breaks words (as it does by default), else one.
    if [[ $cur == = ]]; then
        option=${COMP_WORDS[COMP_CWORD - 1]} cur="" last=$((COMP_CWORD - 2)) joined=1
    elif ((COMP_CWORD > 2)) && [[ ${COMP_WORDS[COMP_CWORD - 1]} == = ]]; then
        option=${COMP_WORDS[COMP_CWORD - 2]} last=$((COMP_CWORD - 3)) joined=1
    elif [[ $cur == --*=* ]]; then
        option=${cur%%=*} prefix=${cur%%=*}= cur=${cur#*=} joined=1
    fi
    local word="" command="" first=1 options valued optional operand operandValue=""
    ((COMP_CWORD > 1)) && word=${COMP_WORDS[1]}
    case $word in
)";

// Closes the case that the piece above leaves open, so the branches must stand between the two.
// The loop walks the words before the cursor and skips option values: after "--name VALUE", with a
// required value, skip is set at --name and cleared at VALUE, which is not counted as an operand.
// If --name is itself the last word before the cursor, its value is completed instead. The prefix
// put before each reply restores "--name=" where bash kept it and the value as one word.
constexpr std::string_view kCompleting = R"(    esac
    # The words before: "--" ends the options, an option's value is not an operand.
    local index each next ended=0 operands=0 skip=0
    for ((index = first; index <= last; index++)); do
        each=${COMP_WORDS[index]} next=${COMP_WORDS[index + 1]}
        if ((skip)); then
            skip=0
        elif ((ended)) || [[ $each == - || $each != -* ]]; then
            ((operands++))
        elif [[ $each == -- ]]; then
            ended=1
        elif [[ $next == = && $valued$optional == *" $each "* ]]; then
            skip=1 index=$((index + 1))
        elif [[ $valued == *" $each "* ]]; then
            skip=1
        elif [[ $optional == *" $each "* ]] &&
            [[ " $(_loopcalc_value "$command" "$each") " == *" $next "* ]]; then
            skip=1
        fi
    done
    if ((!joined && !ended && last >= first)) &&
        [[ $valued$optional == *" ${COMP_WORDS[last]} "* ]]; then
        option=${COMP_WORDS[last]}
    fi
    local words
    if [[ -n $option ]]; then
        words=$(_loopcalc_value "$command" "$option")
        # A value it may go without: its words, or the next option.
        ((joined)) || [[ $optional != *" $option "* ]] || words+=" $options"
    elif ((ended)); then
        ((operands < operand)) && words=$operandValue
    elif ((operands < operand)) && [[ $cur != -* ]]; then
        words=$operandValue
    else
        words=$options
    fi
    local -a replies=()
    if [[ $words == :file ]]; then
        compopt -o filenames 2>/dev/null
        mapfile -t replies < <(compgen -f -- "$cur")
    elif [[ -n $words ]]; then
        mapfile -t replies < <(compgen -W "$words" -- "$cur")
    fi
    COMPREPLY=("${replies[@]/#/$prefix}")
}
complete -F _loopcalc loopcalc
)";

}  // namespace

// kShell serves as the value's shown name as well, and being one lower-case word it makes
// ChoicesOf offer exactly what CompletionProblem accepts.
const OptionDeclaration kCompletionOption{"--completion",
                                          OptionKind::kValue,
                                          kShell,
                                          {},
                                          CompletionProblem,
                                          true,
                                          "the bash completion script of the commands' options"};

const CommandOptions& CompletionOptions() {
    // Being static, it is one object for all calls; CompletedCommands takes begin() and end() from
    // two separate calls and needs them to belong to the same list.
    static const CommandOptions options{"", "", {&kCompletionOption}, {}};
    return options;
}

std::vector<std::string_view> ChoicesOf(const OptionDeclaration& option) {
    // The words come from the declaration's own list here, not from the shown name.
    if (option.kind == OptionKind::kOptionalValue) {
        return {option.words.begin(), option.words.end()};
    }
    if (option.kind != OptionKind::kValue) {
        return {};
    }
    const std::vector<std::string_view> words = BarredWords(option.valueName);
    // One word that is not lower case drops them all: "fast|N" gives no choices, since N stands
    // for text the list cannot hold.
    return std::all_of(words.begin(), words.end(), IsLowerCaseWord)
               ? words
               : std::vector<std::string_view>{};
}

bool NamesAFile(std::string_view valueName) {
    const std::vector<std::string_view> words = BarredWords(valueName);
    // A word must match in full, so "FILE|-" names a file and "FILES" does not.
    return std::any_of(words.begin(), words.end(),
                       [](std::string_view word) { return word == "FILE" || word == "PRINTER"; });
}

std::string BashCompletionScript() {
    const std::vector<CompletedCommand> commands = CompletedCommands();
    std::string script =
        "# bash completion for loopcalc, written by `loopcalc --completion bash` from the\n"
        "# program's declarations of its commands and their options.\n"
        "\n" +
        ValueFunction(commands) + "\n" + std::string(kReadingTheLine);
    // Branches follow the list's order, which keeps the catch-all at the end.
    for (const CompletedCommand& command : commands) {
        script += CommandBranch(command, commands);
    }
    return script + std::string(kCompleting);
}

}  // namespace loopcalc

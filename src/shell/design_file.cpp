/*
 * Turns a JSON output of the program into the command-line options that would give the same
 * design. DesignFileOptions() reads the bytes and parses them, and DesignOptionsOf() then picks
 * the object that holds the design and appends name and text pairs to the caller's vector. Both
 * return an empty string on success and otherwise the reason for refusing. Pairs are appended as
 * the checks go along, so after a refusal the vector may hold part of a design and is not to be
 * used.
 */
#include "shell/design_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <variant>

#include "shell/option_table.h"
#include "simulation/build_text.h"
#include "simulation/json_text.h"

namespace loopcalc {
namespace {

// The text a prompt reads as `tube`: as it stands, or in double quotes where it holds a comma
// or its blanks would be dropped; empty where no line reads as it.
std::string TubePromptText(const std::string& tube) {
    // Blanks at either end count as a reason to quote: "10 " becomes "\"10 \"" with the quotes
    // part of the line.
    const bool blankEnds = !tube.empty() && (tube.front() == ' ' || tube.front() == '\t' ||
                                             tube.front() == '\n' || tube.back() == ' ');
    // A double quote matters here only as the first character, so 3/8" x 22 passes unchanged,
    // while 10, 12 fails on its comma and goes on to be quoted.
    const bool asItStands = tube.find(',') == std::string::npos && !tube.starts_with('"') &&
                            !blankEnds && tube.find_first_of("\r\n") == std::string::npos;
    if (asItStands) {
        return tube;
    }
    // Quoting cannot help a text that itself holds a double quote, nor one with a line break,
    // since the result has to be a single line.
    if (tube.find_first_of("\"\r\n") != std::string::npos) {
        return "";
    }
    return '"' + tube + '"';
}

// Refers to the declaration rather than copying it, so the declaration must outlive the static
// tables below.
struct KeyOption {
    const char* key;
    const OptionDeclaration& option;
};

// Within functions, as the declarations are other units' constants.
std::span<const KeyOption> DesignNumberOptions() {
    // Keys are paired with options by position. A change of order in kDesignNumberKeys must be
    // made here too, or a number would be passed on under another option's name.
    static const KeyOption table[] = {
        {json::kDesignNumberKeys[0].key, kAllowanceOption},
        {json::kDesignNumberKeys[1].key, kFrequencyOption},
        {json::kDesignNumberKeys[2].key, kAspectOption},
        {json::kDesignNumberKeys[3].key, kMeanOption},
        {json::kDesignNumberKeys[4].key, kDeviationOption},
    };
    return table;
}

std::span<const KeyOption> BuildOptions() {
    static const KeyOption table[] = {
        {kBendRadiusKey, kBendRadiusOption},
        {kInsulationKey, kInsulationOption},
        {kPermittivityKey, kPermittivityOption},
        {kFeedGapKey, kFeedGapOption},
    };
    return table;
}

// Takes the result of Member() directly: a missing member (nullptr) and a JSON null both give
// false.
bool IsObject(const json::Value* value) {
    return value != nullptr && value->kind == json::Value::Kind::kObject;
}

}  // namespace

std::string DesignOptionHelp() {
    return "  --design FILE|-   the design's six values and its build from a JSON output of\n"
           "                    loopcalc: the sheet's, the check's, the optimiser's design\n"
           "                    or the fit's rebuild (- standard input); the six options\n"
           "                    are then not needed, and one given beside it wins\n";
}

std::string DesignOptionsOf(const json::Value& root,
                            std::vector<std::pair<std::string, std::string>>& options) {
    if (root.kind != json::Value::Kind::kObject) {
        return "holds no design: not a JSON object";
    }
    const json::Value* version = root.Member("format_version");
    if (version == nullptr || version->kind != json::Value::Kind::kNumber) {
        return "holds no design: no format_version (not an output of loopcalc)";
    }
    // Compares the text as written, not the number, so 2.0 would not pass for 2.
    if (version->text != std::to_string(json::kFormatVersion)) {
        return "holds no design this loopcalc reads: format_version " + version->text +
               ", where it reads " + std::to_string(json::kFormatVersion);
    }
    // The object that both the design and the build are read from. Moving it to the rebuild moves
    // both, so a rebuilt design is never paired with the build beside the measured one.
    const json::Value* holder = &root;
    std::string where = "design";
    // The presence of the key decides, even when its value is null: falling back to the root's
    // design would give the measured aerial in place of the rebuilt one.
    if (const json::Value* rebuild = root.Member("rebuild")) {
        if (!IsObject(rebuild)) {
            return "holds no design: the fit's rebuild is null (the fit gives no design to "
                   "rebuild with)";
        }
        holder = rebuild;
        where = "rebuild.design";
    }
    const json::Value* design = holder->Member("design");
    if (!IsObject(design)) {
        return "holds no design: its " + where + " is " + (design == nullptr ? "missing" : "null");
    }
    const json::Value* tube = design->Member(json::kTubeKey);
    if (tube == nullptr || tube->kind != json::Value::Kind::kString) {
        return "holds no design: its " + where + ".tube is not a text";
    }
    const std::string tubeText = TubePromptText(tube->text);
    if (tubeText.empty()) {
        return "holds no design: its " + where + ".tube is no text a prompt reads";
    }
    options.emplace_back(kTubeOption.name, tubeText);
    // All five numbers are required; the first that is missing or not a number refuses the design.
    for (const auto& [key, option] : DesignNumberOptions()) {
        const json::Value* number = design->Member(key);
        if (number == nullptr || number->kind != json::Value::Kind::kNumber) {
            return "holds no design: its " + where + "." + key + " is not a number";
        }
        options.emplace_back(option.name, number->text);
    }
    // The build is optional as a whole: without it the six design options are a complete answer.
    const json::Value* build = holder->Member("build");
    if (build == nullptr) {
        return "";
    }
    if (!IsObject(build)) {
        return "holds no build: its build is not an object";
    }
    for (const auto& [key, option] : BuildOptions()) {
        const json::Value* number = build->Member(key);
        // A value that is missing or null adds no option, so the reader sees that option as not
        // given.
        if (number == nullptr || number->kind == json::Value::Kind::kNull) {
            continue;
        }
        if (number->kind != json::Value::Kind::kNumber) {
            return "holds no build: its build." + std::string(key) + " is not a number";
        }
        options.emplace_back(option.name, number->text);
    }
    return "";
}

std::string DesignFileOptions(const std::string& path,
                              std::vector<std::pair<std::string, std::string>>& options) {
    const bool standardInput = path == "-";
    // Standard input gets a deleter that does nothing, as it is not this function's to close; an
    // opened file is closed on every return.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        standardInput ? stdin : std::fopen(path.c_str(), "rb"),
        standardInput ? [](std::FILE*) { return 0; } : &std::fclose);
    if (!file) {
        return "cannot be read: " + std::string(std::strerror(errno));
    }
    std::string text;
    char buffer[65536];
    while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get())) {
        text.append(buffer, got);
        // Checked after each block, so an endless input is stopped at most one buffer past the
        // limit. Exactly 4,000,000 bytes still pass.
        if (text.size() > kMaxDesignFileBytes) {
            return "not a design: longer than " + std::to_string(kMaxDesignFileBytes / 1'000'000) +
                   " MB";
        }
    }
    // fread() returns 0 both at the end and on an error. Asking here, before parsing, keeps a
    // half-read file from being reported as bad JSON.
    if (std::ferror(file.get())) {
        return "cannot be read: " + std::string(std::strerror(errno));
    }
    const auto read = json::ReadJson(text);
    if (const std::string* problem = std::get_if<std::string>(&read)) {
        return "not JSON: " + *problem;
    }
    return DesignOptionsOf(std::get<json::Value>(read), options);
}

}  // namespace loopcalc

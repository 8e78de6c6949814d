#include "platform/nec2c_engine.h"

#include <cstring>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/program_run.h"

namespace loopcalc {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDeckName = "model.nec";
constexpr const char* kOutputName = "model.out";

// nec2c writes why it stopped as the last line or two of its output file; a few lines of
// standard error are kept for the crashes it reports there.
constexpr std::size_t kQuotedOutputLines = 2;
constexpr std::size_t kQuotedErrorLines = 4;

std::string_view Trimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The last non-blank lines of a text, trimmed, in their order.
std::vector<std::string> LastLines(std::string_view text, std::size_t count) {
    std::vector<std::string> lines;
    while (!text.empty() && lines.size() < count) {
        const std::size_t newline = text.find_last_of('\n', text.size() - 1);
        const std::size_t start = newline == std::string_view::npos ? 0 : newline + 1;
        const std::string_view line = Trimmed(text.substr(start));
        if (!line.empty()) {
            lines.emplace(lines.begin(), line);
        }
        text = text.substr(0, newline == std::string_view::npos ? 0 : newline);
    }
    return lines;
}

// In one read of the file's size: a sweep's output runs to megabytes.
std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(file.tellg()), '\0');
    file.seekg(0);
    if (!file.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        return std::nullopt;
    }
    return text;
}

std::string SecondsText(std::chrono::milliseconds duration) {
    std::ostringstream text;
    text << static_cast<double>(duration.count()) / 1000.0 << " s";
    return text.str();
}

std::string WhatHappened(const ProgramRun& run, std::chrono::milliseconds timeLimit) {
    switch (run.ending) {
        case ProgramRun::Ending::kExited:
            return run.exitStatus == 0
                       ? "nec2c finished but wrote no output"
                       : "nec2c stopped with exit status " + std::to_string(run.exitStatus);
        case ProgramRun::Ending::kSignalled:
            return "nec2c was killed by signal " + std::to_string(run.signalNumber) + " (" +
                   ::strsignal(run.signalNumber) + ")";
        case ProgramRun::Ending::kTimedOut:
            return "nec2c did not finish within " + SecondsText(timeLimit) + " and was stopped";
        case ProgramRun::Ending::kInterrupted:
        case ProgramRun::Ending::kNotFound:
        case ProgramRun::Ending::kNotStarted:
            break;
    }
    return "nec2c could not be started: " + run.problem;
}

// The failure in one line, then the engine's own words: standard error first, then the end
// of its output file.
std::string FailureMessage(const ProgramRun& run, std::chrono::milliseconds timeLimit,
                           const std::optional<std::string>& output) {
    std::vector<std::string> words = LastLines(run.standardError, kQuotedErrorLines);
    // Stopped at the time limit, the output file ends wherever nec2c was: not why it stopped.
    if (output && run.ending != ProgramRun::Ending::kTimedOut) {
        for (std::string& line : LastLines(*output, kQuotedOutputLines)) {
            words.push_back(std::move(line));
        }
    }
    std::string message = WhatHappened(run, timeLimit);
    if (words.empty()) {
        return message + ", without a word of explanation";
    }
    message += "; its last words:";
    for (const std::string& line : words) {
        message += "\n  " + line;
    }
    return message;
}

EngineRun Failed(std::string message) {
    return {EngineRun::Outcome::kFailed, {}, std::move(message)};
}

}  // namespace

Nec2cEngine::Nec2cEngine(std::chrono::milliseconds timeLimit, std::string program)
    : timeLimit_(timeLimit), program_(std::move(program)) {}

EngineRun Nec2cEngine::Run(const std::string& deck) {
    try {
        const PrivateFolder folder("loopcalc-nec2c-");
        {
            std::ofstream file(folder.Path() / kDeckName, std::ios::binary);
            file << deck;
            file.close();
            if (!file) {
                return Failed("cannot write the deck for nec2c into " + folder.Path().string());
            }
        }
        const ProgramRun run =
            RunProgram({program_,
                        {std::string("-i") + kDeckName, std::string("-o") + kOutputName},
                        folder.Path(),
                        timeLimit_});
        if (run.ending == ProgramRun::Ending::kNotFound) {
            return {EngineRun::Outcome::kNotInstalled, {}, kNec2cInstallHint};
        }
        if (run.ending == ProgramRun::Ending::kInterrupted) {
            return {EngineRun::Outcome::kInterrupted,
                    {},
                    std::string("nec2c was stopped: ") + ::strsignal(run.signalNumber),
                    run.signalNumber};
        }
        std::optional<std::string> output = ReadWholeFile(folder.Path() / kOutputName);
        const bool finished = run.ending == ProgramRun::Ending::kExited && run.exitStatus == 0;
        if (!finished || !output || output->empty()) {
            return Failed(FailureMessage(run, timeLimit_, output));
        }
        return {EngineRun::Outcome::kFinished, std::move(*output), {}};
    } catch (const std::exception& failure) {
        return Failed(std::string("nec2c could not be run: ") + failure.what());
    }
}

}  // namespace loopcalc

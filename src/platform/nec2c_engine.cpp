#include "platform/nec2c_engine.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/nec2c_output_size.h"
#include "platform/program_run.h"

namespace loopcalc {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderPrefix = "loopcalc-nec2c-";
constexpr const char* kDeckName = "model.nec";
constexpr const char* kOutputName = "model.out";

// nec2c writes why it stopped as the last line or two of its output file; the end of standard
// error is kept for the crashes it reports there: 20 lines in all.
constexpr std::size_t kQuotedOutputLines = 2;
constexpr std::size_t kQuotedErrorLines = 18;
// A flood on one line is cut to its end.
constexpr std::size_t kQuotedBytes = 2048;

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

// A size in the unit that reads best: "750 kB", "82 MB".
std::string SizeText(std::uintmax_t bytes) {
    constexpr std::uintmax_t kKilo = 1000;
    constexpr std::uintmax_t kMega = kKilo * kKilo;
    return bytes >= 10 * kMega ? std::to_string((bytes + kMega / 2) / kMega) + " MB"
                               : std::to_string((bytes + kKilo / 2) / kKilo) + " kB";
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
        case ProgramRun::Ending::kNotFound:
        case ProgramRun::Ending::kInterrupted:
        case ProgramRun::Ending::kNotStarted:
        case ProgramRun::Ending::kCancelled:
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
    std::string quoted;
    for (const std::string& line : words) {
        quoted += "\n  " + line;
    }
    if (quoted.size() > kQuotedBytes) {
        quoted = "\n  ..." + quoted.substr(quoted.size() - kQuotedBytes);
    }
    return message + "; its last words:" + quoted;
}

EngineRun Failed(std::string message) {
    return {EngineRun::Outcome::kFailed, {}, std::move(message)};
}

EngineRun Interrupted(int signal) {
    return {EngineRun::Outcome::kInterrupted,
            {},
            std::string("nec2c was stopped: ") + ::strsignal(signal),
            signal};
}

bool WriteDeck(const fs::path& folder, const std::string& deck) {
    std::ofstream file(folder / kDeckName, std::ios::binary);
    file << deck;
    file.close();
    return static_cast<bool>(file);
}

// What a run may write: the expected output many times over. The engine is stopped as it
// writes past it (SIGXFSZ), so that a flood fills neither the disk nor our memory.
std::uintmax_t MostOutputBytes(const std::string& deck) {
    return kMostOutputOverExpected * ExpectedNec2cOutputBytes(deck);
}

// What one run of the engine came to, its output file read from the folder it ran in unless
// it holds more than `mostOutput` bytes.
EngineRun Outcome(const ProgramRun& run, const fs::path& folder,
                  std::chrono::milliseconds timeLimit, std::uintmax_t mostOutput) {
    if (run.ending == ProgramRun::Ending::kNotFound) {
        return run.problem.empty()
                   ? EngineRun{EngineRun::Outcome::kNotInstalled, {}, kNec2cInstallHint}
                   : Failed("nec2c cannot be run: " + run.problem);
    }
    if (run.ending == ProgramRun::Ending::kInterrupted) {
        return Interrupted(run.signalNumber);
    }
    std::error_code unreadable;
    if (const std::uintmax_t size = fs::file_size(folder / kOutputName, unreadable);
        !unreadable && size > mostOutput) {
        return Failed("nec2c wrote more than " + SizeText(mostOutput) + " of output where " +
                      SizeText(mostOutput / kMostOutputOverExpected) +
                      " was expected, and was stopped; its output is not read");
    }
    std::optional<std::string> output = ReadWholeFile(folder / kOutputName);
    const bool finished = run.ending == ProgramRun::Ending::kExited && run.exitStatus == 0;
    if (!finished || !output || output->empty()) {
        return Failed(FailureMessage(run, timeLimit, output));
    }
    return {EngineRun::Outcome::kFinished, std::move(*output), {}};
}

}  // namespace

Nec2cEngine::Nec2cEngine(std::chrono::milliseconds shortestLimit, std::string program)
    : shortestLimit_(shortestLimit), timeLimit_(shortestLimit), program_(std::move(program)) {
    // What a loopcalc killed outright left behind goes before any of ours is made.
    RemoveStaleFolders(kFolderPrefix);
}

void Nec2cEngine::SetTimeLimit(std::chrono::milliseconds limit) {
    timeLimit_ = std::max(shortestLimit_, limit);
}

EngineRun Nec2cEngine::Run(const std::string& deck) {
    EngineBatch batch = RunAll({deck}, 1);
    if (batch.failure) {
        return std::move(*batch.failure);
    }
    return {EngineRun::Outcome::kFinished, std::move(batch.outputs.front()), {}};
}

EngineBatch Nec2cEngine::RunAll(const std::vector<std::string>& decks, int jobs) {
    EngineBatch batch;
    try {
        // A signal that comes once the runs are over acts only when the folders are gone.
        const InterruptionsHeldOff heldOff;
        std::vector<std::unique_ptr<PrivateFolder>> folders;
        std::vector<ProgramRequest> requests;
        std::vector<std::uintmax_t> mostOutput;
        for (const std::string& deck : decks) {
            const PrivateFolder& folder =
                *folders.emplace_back(std::make_unique<PrivateFolder>(kFolderPrefix));
            if (!WriteDeck(folder.Path(), deck)) {
                batch.failure =
                    Failed("cannot write the deck for nec2c into " + folder.Path().string());
                return batch;
            }
            mostOutput.push_back(MostOutputBytes(deck));
            requests.push_back({program_,
                                {std::string("-i") + kDeckName, std::string("-o") + kOutputName},
                                folder.Path(),
                                timeLimit_,
                                std::min(mostOutput.back() + 1, kWrittenFileLimitBytes)});
        }
        std::vector<std::string> outputs(decks.size());
        std::size_t done = 0;
        const auto goesOn = [&](std::size_t index, const ProgramRun& run) {
            EngineRun ended = Outcome(run, folders[index]->Path(), timeLimit_, mostOutput[index]);
            // Removed while the others still run, not all at the end.
            folders[index].reset();
            if (ended.outcome != EngineRun::Outcome::kFinished) {
                batch.failure = std::move(ended);
                return false;
            }
            outputs[index] = std::move(ended.output);
            ReportProgress(++done, decks.size());
            return true;
        };
        const ProgramBatch runs =
            RunPrograms(requests, mostAtOnce_ > 0 ? std::min(jobs, mostAtOnce_) : jobs, goesOn);
        if (runs.fewestAtOnce > 0) {
            if (mostAtOnce_ == 0) {
                Warn("the system has no room for more processes (" +
                     std::string(std::strerror(EAGAIN)) + "): nec2c runs " +
                     std::to_string(runs.fewestAtOnce) + " at once");
            }
            mostAtOnce_ = static_cast<int>(runs.fewestAtOnce);
        }
        if (!batch.failure && runs.stoppedBy) {
            batch.failure = Outcome(runs.runs[*runs.stoppedBy], folders[*runs.stoppedBy]->Path(),
                                    timeLimit_, mostOutput[*runs.stoppedBy]);
        }
        if (!batch.failure && runs.interruption != 0) {
            batch.failure = Interrupted(runs.interruption);
        }
        if (!batch.failure) {
            batch.outputs = std::move(outputs);
        }
    } catch (const std::exception& failure) {
        batch.failure = Failed(std::string("nec2c could not be run: ") + failure.what());
    }
    return batch;
}

}  // namespace loopcalc

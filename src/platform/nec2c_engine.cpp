#include "platform/nec2c_engine.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/nec2c_output_size.h"
#include "platform/program_run.h"
#include "simulation/deck_queue.h"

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

// For as long as it lives, a write of this thread past the file-size limit (ulimit -f) fails
// with EFBIG, for the writer to say so, where SIGXFSZ would have killed the process without a
// word: the signal is held off, and the one such a write raised is taken when the object goes.
class FileSizeSignalTaken {
  public:
    FileSizeSignalTaken() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGXFSZ);
        ::pthread_sigmask(SIG_BLOCK, &set_, &old_);
    }
    ~FileSizeSignalTaken() {
        const timespec now{};
        while (::sigtimedwait(&set_, nullptr, &now) == SIGXFSZ) {
        }
        ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    FileSizeSignalTaken(const FileSizeSignalTaken&) = delete;
    FileSizeSignalTaken& operator=(const FileSizeSignalTaken&) = delete;

  private:
    sigset_t set_{};
    sigset_t old_{};
};

// The deck written into the folder, or why it could not be; a write past this process's
// file-size limit is named as such.
std::optional<std::string> WriteDeck(const fs::path& folder, const std::string& deck) {
    const FileSizeSignalTaken taken;
    const fs::path path = folder / kDeckName;
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int error = file < 0 ? errno : 0;
    for (std::size_t done = 0; error == 0 && done < deck.size();) {
        const ssize_t written = ::write(file, deck.data() + done, deck.size() - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
        } else if (written < 0 && errno != EINTR) {
            error = errno;
        }
    }
    if (file >= 0 && ::close(file) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0) {
        return std::nullopt;
    }
    std::string why =
        "cannot write the deck for nec2c into " + folder.string() + ": " + std::strerror(error);
    if (error == EFBIG) {
        struct rlimit fileSize {};
        ::getrlimit(RLIMIT_FSIZE, &fileSize);
        why += " (this process may write files of at most " + std::to_string(fileSize.rlim_cur) +
               " bytes: ulimit -f)";
    }
    return why;
}

// What a run may write: the expected output many times over. The engine is stopped as it
// writes past it (SIGXFSZ), so that a flood fills neither the disk nor our memory.
std::uintmax_t MostOutputBytes(const std::string& deck) {
    return kMostOutputOverExpected * ExpectedNec2cOutputBytes(deck);
}

// The limits of one run's output: what it may write before it is taken for a flood, and what
// the system lets it write (the hard file-size limit may be lower).
struct OutputBound {
    std::uintmax_t most = 0;
    std::uintmax_t writable = 0;
};

OutputBound OutputBoundOf(const std::string& deck) {
    const std::uintmax_t most = MostOutputBytes(deck);
    return {most, std::min({most + 1, kWrittenFileLimitBytes, HardFileSizeLimit()})};
}

// What one run of the engine came to, its output file read from the folder it ran in unless
// it holds more than the bound's most.
EngineRun Outcome(const ProgramRun& run, const fs::path& folder,
                  std::chrono::milliseconds timeLimit, const OutputBound& bound) {
    if (run.ending == ProgramRun::Ending::kNotFound) {
        return run.problem.empty()
                   ? EngineRun{EngineRun::Outcome::kNotInstalled, {}, kNec2cInstallHint}
                   : Failed("nec2c cannot be run: " + run.problem);
    }
    if (run.ending == ProgramRun::Ending::kInterrupted) {
        return Interrupted(run.signalNumber);
    }
    if (run.ending == ProgramRun::Ending::kSignalled && run.signalNumber == SIGXFSZ &&
        bound.writable <= bound.most) {
        return Failed("nec2c was stopped at this process's hard file-size limit (ulimit -Hf, " +
                      SizeText(bound.writable) + ") before it had written its output (about " +
                      SizeText(bound.most / kMostOutputOverExpected) + ")");
    }
    std::error_code unreadable;
    if (const std::uintmax_t size = fs::file_size(folder / kOutputName, unreadable);
        !unreadable && size > bound.most) {
        return Failed("nec2c wrote more than " + SizeText(bound.most) + " of output where " +
                      SizeText(bound.most / kMostOutputOverExpected) +
                      " was expected, and was stopped; its output is not read");
    }
    std::optional<std::string> output = ReadWholeFile(folder / kOutputName);
    const bool finished = run.ending == ProgramRun::Ending::kExited && run.exitStatus == 0;
    if (!finished || !output || output->empty()) {
        return Failed(FailureMessage(run, timeLimit, output));
    }
    return {EngineRun::Outcome::kFinished, std::move(*output), {}};
}

// The queue's decks run by nec2c as they come, each in a private folder of its own that goes
// as soon as its run has ended; the first run that does not finish stops the rest.
class QueueRuns {
  public:
    using Progress = std::function<void(std::size_t done, std::size_t total)>;

    QueueRuns(DeckQueue& queue, const std::string& program, std::chrono::milliseconds timeLimit,
              Progress progress)
        : queue_(queue), program_(program), timeLimit_(timeLimit), progress_(std::move(progress)) {}

    // The request for the deck that has waited longest, if any waits and nothing has failed.
    std::optional<ProgramRequest> Next() {
        std::optional<DeckQueue::Deck> deck;
        if (failure_ || !(deck = queue_.Take())) {
            return std::nullopt;
        }
        Taken& run = taken_.emplace_back();
        run.ticket = deck->ticket;
        try {
            run.folder = std::make_unique<PrivateFolder>(kFolderPrefix);
        } catch (const std::exception& refused) {
            failure_ = Failed(std::string("nec2c could not be run: ") + refused.what());
            return std::nullopt;
        }
        if (std::optional<std::string> unwritten = WriteDeck(run.folder->Path(), deck->text)) {
            failure_ = Failed(std::move(*unwritten));
            run.folder.reset();
            return std::nullopt;
        }
        run.bound = OutputBoundOf(deck->text);
        return ProgramRequest{program_,
                              {std::string("-i") + kDeckName, std::string("-o") + kOutputName},
                              run.folder->Path(),
                              timeLimit_,
                              run.bound.writable};
    }

    // Whether none waits and none will come, or a failure stops the runs.
    bool NoMore() { return failure_.has_value() || queue_.Ended(); }

    // Whether the runs go on after this one: a finished run answers its deck.
    bool GoesOn(std::size_t index, const ProgramRun& program) {
        Taken& run = taken_[index];
        EngineRun ended = Outcome(program, run.folder->Path(), timeLimit_, run.bound);
        run.folder.reset();
        if (ended.outcome != EngineRun::Outcome::kFinished) {
            failure_ = std::move(ended);
            return false;
        }
        queue_.Answer(run.ticket, std::move(ended));
        if (progress_) {
            progress_(++done_, queue_.Asked());
        }
        return !failure_;
    }

    // Once the batch is over: what stopped it, if anything did.
    std::optional<EngineRun> Failure(const ProgramBatch& runs) {
        if (!failure_ && runs.stoppedBy) {
            const Taken& run = taken_[*runs.stoppedBy];
            failure_ =
                Outcome(runs.runs[*runs.stoppedBy], run.folder->Path(), timeLimit_, run.bound);
        }
        if (!failure_ && runs.interruption != 0) {
            failure_ = Interrupted(runs.interruption);
        }
        return failure_;
    }

  private:
    struct Taken {
        std::size_t ticket = 0;
        std::unique_ptr<PrivateFolder> folder;
        OutputBound bound;
    };

    DeckQueue& queue_;
    const std::string& program_;
    std::chrono::milliseconds timeLimit_;
    Progress progress_;
    std::vector<Taken> taken_;  // in the order they were taken: the batch's indexes
    std::optional<EngineRun> failure_;
    std::size_t done_ = 0;
};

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
    DeckQueue queue;
    std::vector<std::size_t> tickets;
    for (const std::string& deck : decks) {
        tickets.push_back(queue.Ask(deck));
    }
    queue.Close();
    EngineBatch batch;
    batch.failure = RunQueued(queue, jobs);
    for (const std::size_t ticket : tickets) {
        EngineRun run = queue.Collect(ticket);
        if (!batch.failure) {
            batch.outputs.push_back(std::move(run.output));
        }
    }
    return batch;
}

std::optional<EngineRun> Nec2cEngine::RunQueued(DeckQueue& queue, int jobs) {
    std::optional<EngineRun> failure;
    try {
        // A signal that comes once the runs are over acts only when the folders are gone.
        const InterruptionsHeldOff heldOff;
        const Wakeup wakeup;
        queue.SetWake([&wakeup] { wakeup.Signal(); });
        QueueRuns runs(queue, program_, timeLimit_, [this](std::size_t done, std::size_t total) {
            ReportProgress(done, total);
        });
        const ProgramFeed feed{[&] { return runs.Next(); }, [&] { return runs.NoMore(); },
                               wakeup.Descriptor()};
        const ProgramBatch batch = RunFedPrograms(
            feed, AtOnce(jobs),
            [&](std::size_t index, const ProgramRun& run) { return runs.GoesOn(index, run); });
        queue.SetWake(nullptr);
        NoteRoom(batch.fewestAtOnce);
        failure = runs.Failure(batch);
    } catch (const std::exception& problem) {
        queue.SetWake(nullptr);
        failure = Failed(std::string("nec2c could not be run: ") + problem.what());
    }
    if (failure) {
        queue.Fail(*failure);
    }
    return failure;
}

void Nec2cEngine::NoteRoom(std::size_t fewestAtOnce) {
    if (fewestAtOnce == 0) {
        return;
    }
    if (mostAtOnce_ == 0) {
        Warn("the system has no room for more processes (" + std::string(std::strerror(EAGAIN)) +
             "): nec2c runs " + std::to_string(fewestAtOnce) + " at once");
    }
    mostAtOnce_ = static_cast<int>(fewestAtOnce);
}

}  // namespace loopcalc

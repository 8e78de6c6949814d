// A CUPS scheduler of the tests' own: started from a temporary folder with its own
// configuration, queues and backend, and stopped again, so that the program prints through a
// real spooler while the machine's own CUPS is never touched.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace loopcalc::cups_test {

// How long a test waits for what it waits for (the scheduler to answer, a job to reach the
// backend): long enough for a machine loaded to many times its processors.
inline constexpr std::chrono::seconds kPatientWait{60};

// Whether the condition holds, looked at every 10 ms, before `wait` is over.
bool HoldsWithin(const std::function<bool()>& condition,
                 std::chrono::milliseconds wait = kPatientWait);

struct CommandResult {
    int status = -1;     // the exit status, 128 + the signal for one that was killed
    std::string output;  // standard output and standard error together
};

// Runs a program (found on PATH, /usr/sbin included) with the process's environment; one
// still running after the time limit is killed, with its process group, and throws
// std::runtime_error.
CommandResult RunCommand(const std::vector<std::string>& words,
                         std::chrono::milliseconds timeLimit = kPatientWait);

// How a scheduler is made.
struct PrivateCupsSetup {
    int preferredPort = 0;            // 0: a free one
    bool preservesJobHistory = true;  // No: a job is gone from the server once it is done
};

class PrivateCups {
  public:
    // A queue without a driver: the backend gets the job's bytes as they were sent.
    static constexpr const char* kRawQueue = "sheetraw";
    // A PDF printer: the job goes through the text filter chain (texttopdf, pdftopdf), as
    // on a driverless printer, with the text in Courier so that pdftotext reads it back.
    static constexpr const char* kPdfQueue = "sheetpdf";
    // A PDF printer that has US Letter paper and no other (tests/cups/letter-only.ppd).
    static constexpr const char* kLetterOnlyQueue = "sheetletter";
    // A PDF printer on a 36-inch roll: A4 and custom sizes (tests/cups/roll.ppd).
    static constexpr const char* kRollQueue = "sheetroll";

    // Starts the scheduler, listening on the port set up or a free one, with its queues,
    // enabled and accepting jobs; throws std::runtime_error with the scheduler's log when it
    // cannot. The scheduler gets SIGTERM when this process dies; a folder left by a process
    // that was killed is removed by the next scheduler.
    explicit PrivateCups(PrivateCupsSetup setup = {});
    // Stops the scheduler (SIGTERM, then waits for it) and removes the folder.
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path SocketPath() const { return folder_ / "cups.sock"; }
    std::filesystem::path ServerRoot() const { return folder_ / "etc"; }
    int Port() const { return port_; }
    pid_t SchedulerProcess() const { return scheduler_; }

    // Points libcups in this process, and every program it starts from now on, at this
    // scheduler (CUPS_SERVER, CUPS_SERVERROOT), with no user lpoptions read (HOME) and no
    // LPDEST or PRINTER; the destructor puts the variables back.
    void PointClientsHere();

    // Whether the queue's backend has begun a job.
    bool BackendHasStarted(const std::string& queue) const;
    // Everything the backend has completed for the queue, oldest first.
    std::vector<std::filesystem::path> PrintedJobs(const std::string& queue) const;
    static std::string ReadFile(const std::filesystem::path& path);
    // The job's name (job-name) as the backend was given it.
    static std::string TitleOf(const std::filesystem::path& job);
    // The job's options as the backend was given them ("name=value" words).
    static std::string OptionsOf(const std::filesystem::path& job);
    // From now on the queue's backend ends every job with the exit status after writing
    // "ERROR: message"; Mend makes it print again, at once (a held backend is released).
    void FailBackend(const std::string& queue, int exitStatus, const std::string& message) const;
    void MendBackend(const std::string& queue) const;
    // From now on the PDF queue's text filter fails (or works again).
    void FailTextFilter(bool fails) const;
    // From now on the queue's backend, once it has begun a job, waits until ReleaseBackend
    // before it prints it.
    void HoldBackend(const std::string& queue) const;
    void ReleaseBackend(const std::string& queue) const;
    // The operation of every request the scheduler has answered, oldest first
    // ("CUPS-Get-Default", "Create-Job", ...).
    std::vector<std::string> RequestsLogged() const;
    // lpstat -o: every job not yet completed, cancelled or aborted; empty when none.
    std::string QueuedJobs() const;
    // Cancels every job, removes the printed ones and the lpoptions files, and puts every
    // queue back as it was made (enabled, accepting, backend mended, error policy
    // stop-printer).
    void Reset() const;

  private:
    void Start();
    void WaitUntilAnswering();
    void MakeFolders() const;
    void WriteConfiguration() const;
    void WriteBackend() const;
    void AddQueues() const;
    void Stop();
    void RestoreEnvironment();

    PrivateCupsSetup setup_;
    std::filesystem::path folder_;
    int port_ = 0;
    pid_t scheduler_ = 0;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

// One scheduler for the whole test program, started on first use.
PrivateCups& SharedCups();

}  // namespace loopcalc::cups_test

/*
 * Runs a cupsd of the tests' own in a temporary folder, with its own configuration, queues and
 * backend. The constructor builds the folder, starts the scheduler, points this process's CUPS
 * variables at it and then adds the queues; the destructor undoes this. After that, tests and
 * scheduler talk through files: the backend script leaves started-, title-, options- and job-
 * files in a folder for each queue, and marker files such as "fail", "hold" and "filter-fails"
 * steer what a running job does. Administration goes through the ordinary command line tools,
 * which RunCommand starts with a time limit.
 */
#include "private_cups.h"

#include "support/condition_wait.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace loopcalc::cups_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// AddQueues creates these and Reset brings them back to their first state. A queue added here gets
// the generic PDF printer description unless AddQueues has a branch for it.
constexpr const char* kQueues[] = {PrivateCups::kRawQueue, PrivateCups::kPdfQueue,
                                   PrivateCups::kLetterOnlyQueue, PrivateCups::kRollQueue};

// What PointClientsHere sets, and the destructor puts back.
constexpr const char* kClientVariables[] = {"CUPS_SERVER", "CUPS_SERVERROOT", "LPDEST", "PRINTER",
                                            "HOME"};

// Where the CUPS administration commands and the scheduler live on Debian, often not on a
// user's PATH.
constexpr const char* kSystemBinaries = "/usr/sbin:/sbin";

// Changes PATH for the whole process, so that commands started later inherit it. The folders go at
// the end, where the user's own programs still come first: "/usr/bin:/bin" becomes
// "/usr/bin:/bin:/usr/sbin:/sbin". A second call finds /usr/sbin and changes nothing.
void EnsureSystemBinariesOnPath() {
    const char* path = std::getenv("PATH");
    const std::string current = path != nullptr ? path : "/usr/bin:/bin";
    if (current.find("/usr/sbin") == std::string::npos) {
        ::setenv("PATH", (current + ":" + kSystemBinaries).c_str(), 1);
    }
}

// Replaces what the file held. The permissions are set explicitly afterwards because the umask
// would otherwise decide them, and user lp must be able to read or run some of these files. An
// existing symbolic link is followed, which WriteBackend has to allow for.
void WriteText(const fs::path& path, const std::string& text, fs::perms permissions) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    fs::permissions(path, permissions);
}

// Binds to port 0, for which the kernel picks a free port, and reads the choice back. The port is
// released again before returning, so it is only likely to be free, not reserved. Returns 0 when
// binding or reading back fails.
int FreeLoopbackPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        // The address holds the port in network byte order; the configuration file needs the plain
        // number.
        port = ntohs(address.sin_port);
    }
    ::close(probe);
    return port;
}

// Cuts newlines and spaces from the end only, as command output ends in a newline:
// "/usr/lib/cups\n" gives "/usr/lib/cups".
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

// The program folder of the installed CUPS (filters, backends, helpers).
std::string SystemServerBin() {
    const CommandResult result = RunCommand({"cups-config", "--serverbin"});
    const std::string folder = Trimmed(result.output);
    return result.status == 0 && !folder.empty() ? folder : "/usr/lib/cups";
}

// Reads the state from /proc rather than sending signal 0, because a zombie still accepts signals
// though it no longer runs. A line such as "State: S (sleeping)" means alive, "State: Z (zombie)"
// ended.
bool HasEnded(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("State:")) {
            return line.find('Z') != std::string::npos;  // a zombie nobody has reaped yet
        }
    }
    // No status file to read, or no state line in it: there is no such process any more.
    return true;
}

// A test process that was killed leaves its folder: the next scheduler removes those whose
// owner and scheduler have both ended.
constexpr const char* kFolderPrefix = "loopcalc-cups.";
// Each of the two files holds one process number as text, the first that of the test process, the
// second that of its cupsd.
constexpr const char* kOwnerFile = "owner";
constexpr const char* kSchedulerFile = "scheduler";

// Returns 0 when the file is missing, empty or does not start with a number, which IsGone then
// takes as ended. A folder whose scheduler was never started can thus still be removed.
pid_t ProcessIn(const fs::path& file) {
    std::ifstream text(file);
    pid_t process = 0;
    text >> process;
    return process;
}

// Numbers of 0 and below never name a single process, so they are not looked up.
bool IsGone(pid_t process) {
    return process <= 0 || HasEnded(process);
}

// Works without throwing: an unreadable base gives an empty loop, and a folder that cannot be
// removed is left. If the system has given an old number to a new process, the folder merely stays
// until a later run.
void RemoveFoldersOfDeadTests(const fs::path& base) {
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(base, error)) {
        const fs::path folder = entry.path();
        // A folder without an owner file may belong to a test process that has just created it and
        // not yet written its number, so it is left alone.
        if (!folder.filename().string().starts_with(kFolderPrefix) ||
            !fs::exists(folder / kOwnerFile, error)) {
            continue;
        }
        // Both must have ended: a scheduler can outlive its test for a moment while it handles
        // SIGTERM, and it still uses the folder then.
        if (IsGone(ProcessIn(folder / kOwnerFile)) && IsGone(ProcessIn(folder / kSchedulerFile))) {
            fs::remove_all(folder, error);
        }
    }
}

// Gives the full path that execv needs, since execv does not search PATH itself. A missing program
// becomes an exception here, in the parent, before any fork.
std::string ProgramOnPath(const std::string& name) {
    EnsureSystemBinariesOnPath();
    // Cannot be null here: the call above sets PATH when it was unset.
    std::string path = std::getenv("PATH");
    for (std::size_t start = 0; start <= path.size();) {
        // The last entry has no colon after it, so find gives npos and min turns that into the
        // length. For "/a:/b" the pieces are 0 to 2 and 3 to 5; start then becomes 6, which is
        // past the size of 5, and the loop ends.
        const std::size_t end = std::min(path.find(':', start), path.size());
        const fs::path candidate = fs::path(path.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        start = end + 1;
    }
    throw std::runtime_error(name + " is not on PATH");
}

// cupsd in the foreground, as a child of ours that gets SIGTERM when this process dies, so
// that a killed test leaves no scheduler behind.
pid_t StartForegroundScheduler(const fs::path& configuration, const fs::path& filesConfiguration,
                               const fs::path& output) {
    const std::string program = ProgramOnPath("cupsd");
    std::vector<std::string> words = {
        program, "-f", "-c", configuration.string(), "-s", filesConfiguration.string()};
    // These pointers lead into the strings of words, which must neither change nor go away before
    // execv. Building the list ahead of the fork also leaves the child with nothing to allocate.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // Taken before the fork so that the child can compare: if its parent is already another
    // process, the death signal would never come.
    const pid_t parent = ::getpid();
    // Linux ties the death signal to the thread that forks, so that thread has to live as long as
    // the scheduler is needed.
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("cannot start cupsd");
    }
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) {
            ::_exit(127);  // the parent died before the signal was set
        }
        // The copies made by dup2 stay open across execv while this descriptor closes itself. If
        // the log cannot be opened, cupsd writes to the test's own output instead.
        const int log = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (log >= 0) {
            ::dup2(log, STDOUT_FILENO);
            ::dup2(log, STDERR_FILENO);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // A failed execv is not seen here: the child then exits with 127, and WaitUntilAnswering
    // notices that it has ended.
    return child;
}

// Connects and hangs up without sending a request. False when the socket file does not exist yet
// or nobody listens on it.
bool SocketAccepts(const fs::path& socketPath) {
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address starts out as zeros and the last byte is never written, so the path stays
    // terminated.
    socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
    const bool accepted =
        ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return accepted;
}

// Ends the child (SIGTERM, SIGKILL when it takes too long) and reaps it.
void EndChild(pid_t child) {
    ::kill(child, SIGCONT);  // a test may have left it stopped
    ::kill(child, SIGTERM);
    int status = 0;
    // With WNOHANG, waitpid gives 0 while the child still runs. Any other answer ends the wait:
    // its number, which means it has been reaped here, or -1, when there is no such child to wait
    // for.
    if (!test_support::HoldsWithin([&] { return ::waitpid(child, &status, WNOHANG) != 0; }, 10s)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
}

// Writes each job to a file of the queue's folder, its title and options beside it, and renames it
// into place when it is complete; a file "fail" there ("STATUS MESSAGE") makes it fail
// instead, a file "hold" makes it wait, once it has begun, until the file is gone.
constexpr const char* kBackendScript = R"SH(#!/bin/sh
if [ $# -eq 0 ]; then
    echo 'direct sheetfile "Unknown" "Job files for the tests"'
    exit 0
fi
folder=${DEVICE_URI#sheetfile:}
: > "$folder/started-$1"
while [ -f "$folder/hold" ]; do sleep 0.05; done
if [ -f "$folder/fail" ]; then
    read status message < "$folder/fail"
    echo "ERROR: $message" >&2
    exit "$status"
fi
printf '%s' "$3" > "$folder/title-$1"
printf '%s' "$5" > "$folder/options-$1"
if [ $# -ge 6 ]; then cat "$6"; else cat; fi > "$folder/job-$1.part" || exit 1
mv "$folder/job-$1.part" "$folder/job-$1"
)SH";

}  // namespace

bool HoldsWithin(const std::function<bool()>& condition, std::chrono::milliseconds wait) {
    return test_support::HoldsWithin(condition, wait);
}

// Runs a command and returns its standard output and standard error together, in the order they
// were written, with its exit status. A command that cannot be started is reported in the output,
// without an exception; one that exceeds the limit is killed and throws.
CommandResult RunCommand(const std::vector<std::string>& words,
                         std::chrono::milliseconds timeLimit) {
    EnsureSystemBinariesOnPath();
    // posix_spawnp takes pointers to writable characters, so the words are copied. The pointers
    // stay valid because copies is not changed afterwards.
    std::vector<std::string> copies = words;
    std::vector<char*> argv;
    for (std::string& word : copies) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // Close-on-exec keeps both pipe ends out of other programs this process starts; the copies
    // that dup2 makes for the command's outputs do stay open in it.
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for " + words.front());
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    // In a process group of its own, so that a command over its time is ended with
    // everything it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group whose number equals the child's own, which is why the kill below
    // can address the group as -child.
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t child = 0;
    const int failed = ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    CommandResult result;
    if (failed != 0) {
        ::close(output[0]);
        result.output = "cannot start " + words.front();
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeLimit;
    bool overTime = false;
    // Reads until the pipe reports its end, which comes when the last holder of the write end has
    // closed it. The parent's own copy is therefore closed above. A background process that the
    // command leaves behind with the pipe open keeps this loop waiting up to the limit.
    for (;;) {
        // Worked out anew in each round, so that the limit covers the whole run and a command that
        // keeps printing cannot extend it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{output[0], POLLIN, 0};
        if (left <= 0ms || ::poll(&readable, 1, static_cast<int>(left.count())) == 0) {
            overTime = true;
            break;
        }
        char buffer[4096];
        const ssize_t got = ::read(output[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    if (overTime) {
        ::kill(-child, SIGKILL);
    }
    // Reaps the child in both cases, also after a kill, before the exception is thrown.
    int status = 0;
    ::waitpid(child, &status, 0);
    if (overTime) {
        throw std::runtime_error(words.front() + " took longer than " +
                                 std::to_string(timeLimit.count()) +
                                 " ms and was killed; its output: " + result.output);
    }
    // A command ended by a signal gets a status as a shell would give it: SIGTERM, 15, becomes
    // 143.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

PrivateCups::PrivateCups(PrivateCupsSetup setup) : setup_(setup) {
    // Filters and the backend run as user lp: every folder on the way must be enterable,
    // which a private TMPDIR may not be.
    fs::path base = fs::temp_directory_path();
    if ((fs::status(base).permissions() & fs::perms::others_exec) == fs::perms::none) {
        base = "/tmp";
    }
    RemoveFoldersOfDeadTests(base);
    // mkdtemp replaces the six X in this string itself, so afterwards it holds the real name of
    // the folder.
    std::string pattern = (base / (std::string(kFolderPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no temporary folder for the scheduler");
    }
    folder_ = pattern;
    // mkdtemp creates the folder for its owner alone, which would shut out user lp.
    fs::permissions(folder_, fs::perms(0755));
    // Written before anything else goes into the folder, so that a later run can recognise and
    // remove it if this process is killed.
    WriteText(folder_ / kOwnerFile, std::to_string(::getpid()) + "\n", fs::perms(0644));
    // The order matters. Folders and backend must exist before cupsd starts, and AddQueues runs
    // lpadmin, which finds this scheduler only through the variables that PointClientsHere sets.
    try {
        MakeFolders();
        WriteBackend();
        Start();
        PointClientsHere();
        AddQueues();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the same clean-up
        // is done here.
        Stop();
        RestoreEnvironment();
        throw;
    }
}

PrivateCups::~PrivateCups() {
    Stop();
    RestoreEnvironment();
}

// A port found free may be taken by another scheduler before this one binds it, which cupsd
// only logs: it is tried again on another port.
void PrivateCups::Start() {
    constexpr int kAttempts = 5;
    std::string failures;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Only the first attempt uses the preferred port; a port that turned out to be taken would
        // fail again. The configuration names the port and is therefore written anew for each
        // attempt.
        port_ =
            attempt == 0 && setup_.preferredPort != 0 ? setup_.preferredPort : FreeLoopbackPort();
        WriteConfiguration();
        const fs::path log = folder_ / "log" / "error_log";
        // Leaves only this attempt's messages in the log, both for the check below and for the
        // collected failures.
        fs::remove(log);
        scheduler_ =
            StartForegroundScheduler(ServerRoot() / "cupsd.conf", ServerRoot() / "cups-files.conf",
                                     folder_ / "log" / "cupsd_output");
        // Lets RemoveFoldersOfDeadTests see whether this scheduler still runs.
        WriteText(folder_ / kSchedulerFile, std::to_string(scheduler_) + "\n", fs::perms(0644));
        WaitUntilAnswering();
        // An answer on the local socket does not show that the port was opened too. By now cupsd
        // has tried it, so a failure is already in the log. The text searched for has to match
        // cupsd's own wording.
        const std::string logged = ReadFile(log);
        if (logged.find("Unable to open listen socket for address 127.0.0.1:" +
                        std::to_string(port_)) == std::string::npos) {
            return;
        }
        failures += logged;
        // The scheduler runs, but without its port. It is ended before the next one uses the same
        // folder and socket path.
        EndChild(scheduler_);
        scheduler_ = 0;
    }
    throw std::runtime_error("cupsd found no free port: " + failures);
}

// Returns once lpstat reports the scheduler as running. Throws with the logs when cupsd ends early
// or the time is up, and the constructor then cleans up.
void PrivateCups::WaitUntilAnswering() {
    const auto deadline = std::chrono::steady_clock::now() + kPatientWait;
    for (;;) {
        int status = 0;
        if (::waitpid(scheduler_, &status, WNOHANG) == scheduler_) {
            // The child has just been reaped and its number may be given to another process, so
            // Stop must not send a signal to it.
            scheduler_ = 0;
            throw std::runtime_error(
                "cupsd ended at its start: " + ReadFile(folder_ / "log" / "cupsd_output") +
                ReadFile(folder_ / "log" / "error_log"));
        }
        // Once it answers a request, it has opened every listening socket.
        if (SocketAccepts(SocketPath()) &&
            RunCommand({"lpstat", "-h", SocketPath().string(), "-r"}).output ==
                "scheduler is running\n") {
            return;
        }
        // Checked after the attempt, so that at least one is made however slow the machine is.
        if (std::chrono::steady_clock::now() >= deadline) {
            throw std::runtime_error("cupsd does not answer on " + SocketPath().string() + ": " +
                                     ReadFile(folder_ / "log" / "error_log"));
        }
        std::this_thread::sleep_for(20ms);
    }
}

// Can be called again without harm, as the number is set to 0 once the scheduler has ended. The
// folder goes last, when cupsd no longer writes there, and errors are ignored because the
// destructor runs this too.
void PrivateCups::Stop() {
    if (scheduler_ > 0) {
        EndChild(scheduler_);
        scheduler_ = 0;
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void PrivateCups::MakeFolders() const {
    for (const char* folder :
         {"etc/ppd", "spool/tmp", "cache", "state", "log", "bin/backend", "bin/filter", "jobs"}) {
        fs::create_directories(folder_ / folder);
    }
    // Creating a folder applies the umask; with 077, for example, user lp could not enter. The
    // mode is therefore set explicitly.
    for (const char* folder : {"etc", "etc/ppd", "spool", "cache", "state", "log", "bin",
                               "bin/backend", "bin/filter", "jobs"}) {
        fs::permissions(folder_ / folder, fs::perms(0755));
    }
}

// Needs port_ to be set. The paths all lead into the private folder, so the system's own CUPS
// files are not touched, and the policy allows every operation without asking for a password.
void PrivateCups::WriteConfiguration() const {
    const std::string root = folder_.string();
    // Members of the system group count as administrators for cupsd, so the group of the test
    // process is named. A group number without a name falls back to root.
    const group* systemGroup = ::getgrgid(::getgid());
    WriteText(ServerRoot() / "cups-files.conf",
              "ServerRoot " + root + "/etc\n" + "ServerBin " + root + "/bin\n" + "RequestRoot " +
                  root + "/spool\n" + "TempDir " + root + "/spool/tmp\n" + "CacheDir " + root +
                  "/cache\n" + "StateDir " + root + "/state\n" + "AccessLog " + root +
                  "/log/access_log\n" + "ErrorLog " + root + "/log/error_log\n" + "PageLog " +
                  root + "/log/page_log\n" + "FileDevice Yes\n" + "SystemGroup " +
                  (systemGroup != nullptr ? systemGroup->gr_name : "root") + "\n",
              fs::perms(0644));
    // LimitRequestBody (above the builder's pack, below the 200 KB a test sends) lets a test
    // make a document too large to be sent, after its job was created; JobRetryInterval keeps
    // the retry-job policy quick. Every request is logged, so that a test can count a client's.
    WriteText(ServerRoot() / "cupsd.conf",
              "LogLevel warn\n"
              "AccessLogLevel all\n"
              "Listen " +
                  SocketPath().string() + "\nListen 127.0.0.1:" + std::to_string(port_) +
                  "\n"
                  "Browsing No\n"
                  "BrowseLocalProtocols none\n"
                  "WebInterface No\n"
                  "DefaultAuthType None\n"
                  "JobRetryInterval 1\n"
                  "PreserveJobHistory " +
                  std::string(setup_.preservesJobHistory ? "Yes" : "No") +
                  "\n"
                  "LimitRequestBody 131072\n"
                  "<Policy default>\n"
                  "  JobPrivateAccess all\n"
                  "  JobPrivateValues none\n"
                  "  SubscriptionPrivateAccess all\n"
                  "  SubscriptionPrivateValues none\n"
                  "  <Limit All>\n"
                  "    Order allow,deny\n"
                  "    Allow all\n"
                  "  </Limit>\n"
                  "</Policy>\n",
              fs::perms(0644));
}

// Builds a program folder that links to the installed filters one by one, so that a single filter
// can be replaced while the rest stay the system's own.
void PrivateCups::WriteBackend() const {
    const std::string system = SystemServerBin();
    fs::create_directory_symlink(fs::path(system) / "daemon", folder_ / "bin" / "daemon");
    for (const fs::directory_entry& filter : fs::directory_iterator(fs::path(system) / "filter")) {
        fs::create_symlink(filter.path(), folder_ / "bin" / "filter" / filter.path().filename());
    }
    // texttopdf under cupsd always sees a UTF-8 charset and then embeds a font that
    // pdftotext cannot read back; us-ascii selects Courier on the same grid.
    const fs::path textToPdf = folder_ / "bin" / "filter" / "texttopdf";
    // The link has to go first: writing through it would overwrite the installed filter, or fail
    // for want of permission.
    fs::remove(textToPdf);
    // The marker file is looked up at each run of the filter, so FailTextFilter works without
    // restarting cupsd.
    WriteText(textToPdf,
              "#!/bin/sh\n"
              "if [ -f " +
                  (folder_ / "filter-fails").string() +
                  " ]; then\n"
                  "    echo 'ERROR: texttopdf: no font for the text' >&2\n"
                  "    exit 1\n"
                  "fi\n"
                  "CHARSET=us-ascii exec " +
                  system + "/filter/texttopdf \"$@\"\n",
              fs::perms(0755));
    WriteText(folder_ / "bin" / "backend" / "sheetfile", kBackendScript, fs::perms(0755));
}

void PrivateCups::AddQueues() const {
    for (const char* queue : kQueues) {
        const fs::path jobs = folder_ / "jobs" / queue;
        fs::create_directory(jobs);
        fs::permissions(jobs, fs::perms(0777));  // the backend writes there as lp
        // After -p, the option -E enables the queue and makes it accept jobs; ahead of it, it
        // would ask for encryption. The backend cuts "sheetfile:" from the device address and gets
        // the folder for its files.
        std::vector<std::string> words = {"lpadmin", "-p", queue,
                                          "-E",      "-v", "sheetfile:" + jobs.string()};
        // Made into a std::string so that the characters are compared, not two pointers.
        if (std::string(queue) == kRawQueue) {
            words.insert(words.end(), {"-m", "raw"});
        } else if (std::string(queue) == kLetterOnlyQueue) {
            words.insert(words.end(), {"-P", LOOPCALC_CUPS_TEST_DIR "/letter-only.ppd"});
        } else if (std::string(queue) == kRollQueue) {
            words.insert(words.end(), {"-P", LOOPCALC_CUPS_TEST_DIR "/roll.ppd"});
        } else {
            words.insert(words.end(),
                         {"-P", "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"});
        }
        const CommandResult added = RunCommand(words);
        if (added.status != 0) {
            throw std::runtime_error("lpadmin " + std::string(queue) + ": " + added.output);
        }
    }
}

// Changes the environment of the whole process, which the commands started by RunCommand inherit.
void PrivateCups::PointClientsHere() {
    EnsureSystemBinariesOnPath();
    // Saved only once: a second call would otherwise take the private values for the user's own.
    // An unset variable is kept as nullopt, so that it can be unset again rather than left empty.
    if (savedEnvironment_.empty()) {
        for (const char* name : kClientVariables) {
            const char* value = std::getenv(name);
            savedEnvironment_.emplace_back(
                name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ::setenv("CUPS_SERVER", SocketPath().c_str(), 1);
    ::setenv("CUPS_SERVERROOT", ServerRoot().c_str(), 1);
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    // The user's own lpoptions could name another default destination.
    ::setenv("HOME", folder_.c_str(), 1);
}

void PrivateCups::RestoreEnvironment() {
    for (const auto& [name, value] : savedEnvironment_) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    // Makes a second call do nothing and lets a later PointClientsHere save afresh. PATH is not
    // among the saved variables, so its additions stay.
    savedEnvironment_.clear();
}

// True once a job of the queue has reached the backend, even if it is held or has failed since.
// The started- files stay until Reset removes them.
bool PrivateCups::BackendHasStarted(const std::string& queue) const {
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "jobs" / queue)) {
        if (entry.path().filename().string().starts_with("started-")) {
            return true;
        }
    }
    return false;
}

// Returns the finished jobs in the order of their numbers. Files ending in .part are still being
// written and are left out; the backend writes title and options before the final rename, so both
// exist for each job listed.
std::vector<fs::path> PrivateCups::PrintedJobs(const std::string& queue) const {
    std::vector<std::pair<int, fs::path>> numbered;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "jobs" / queue)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("job-") && !name.ends_with(".part")) {
            // Sorted by number because by name job-10 would come before job-9. The text after the
            // four characters of "job-" must start with a number, or stoi throws.
            numbered.emplace_back(std::stoi(name.substr(4)), entry.path());
        }
    }
    std::sort(numbered.begin(), numbered.end());
    std::vector<fs::path> jobs;
    for (const auto& [number, path] : numbered) {
        jobs.push_back(path);
    }
    return jobs;
}

// Takes a path from PrintedJobs and swaps the prefix: job-12 leads to title-12 in the same folder.
std::string PrivateCups::TitleOf(const fs::path& job) {
    const std::string name = job.filename().string();
    return ReadFile(job.parent_path() / ("title-" + name.substr(4)));
}

std::string PrivateCups::OptionsOf(const fs::path& job) {
    const std::string name = job.filename().string();
    return ReadFile(job.parent_path() / ("options-" + name.substr(4)));
}

// A file that is missing or cannot be opened gives an empty string, so a caller cannot tell it
// from an empty file.
std::string PrivateCups::ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The script splits the line at its first blank: "4 no paper" makes it exit with 4 and report "no
// paper". The file stays, so later jobs fail as well until MendBackend.
void PrivateCups::FailBackend(const std::string& queue, int exitStatus,
                              const std::string& message) const {
    WriteText(folder_ / "jobs" / queue / "fail", std::to_string(exitStatus) + " " + message + "\n",
              fs::perms(0644));
}

// The fail file goes before the hold file because the script looks for it after the wait: a held
// job that is released now prints instead of failing. Files that are not there are no error.
void PrivateCups::MendBackend(const std::string& queue) const {
    fs::remove(folder_ / "jobs" / queue / "fail");
    ReleaseBackend(queue);
}

void PrivateCups::FailTextFilter(bool fails) const {
    if (fails) {
        WriteText(folder_ / "filter-fails", "", fs::perms(0644));
    } else {
        fs::remove(folder_ / "filter-fails");
    }
}

// Affects jobs whose backend has not yet passed its waiting loop; one that is already writing goes
// on.
void PrivateCups::HoldBackend(const std::string& queue) const {
    WriteText(folder_ / "jobs" / queue / "hold", "", fs::perms(0644));
}

void PrivateCups::ReleaseBackend(const std::string& queue) const {
    fs::remove(folder_ / "jobs" / queue / "hold");
}

// Returns the operations of all clients, oldest first. Reset does not empty the access log, so to
// count the requests of one step, compare the lists from before and after it.
std::vector<std::string> PrivateCups::RequestsLogged() const {
    // A line ends in the operation and its status: ... 200 363 Create-Job successful-ok
    std::vector<std::string> operations;
    std::istringstream lines(ReadFile(folder_ / "log" / "access_log"));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::vector<std::string> all{std::istream_iterator<std::string>(words),
                                     std::istream_iterator<std::string>()};
        // The operation is the last word but one; a shorter line has none.
        if (all.size() >= 2) {
            operations.push_back(all[all.size() - 2]);
        }
    }
    return operations;
}

// Lists the jobs that are not yet finished, as lpstat prints them. It asks this scheduler because
// of the variables PointClientsHere has set.
std::string PrivateCups::QueuedJobs() const {
    return RunCommand({"lpstat", "-o"}).output;
}

// Brings the queues back to their first state without the cost of a new scheduler. The results of
// the commands are not looked at.
void PrivateCups::Reset() const {
    // lpoptions keeps instances, and the default destination of its time, for the user (as
    // root, for every user).
    fs::remove_all(folder_ / ".cups");
    fs::remove(ServerRoot() / "lpoptions");
    FailTextFilter(false);
    for (const char* queue : kQueues) {
        // Comes first so that a held backend stops waiting and no later job meets an old fail
        // file. The job files are removed only after the cancelling.
        MendBackend(queue);
        RunCommand({"cancel", "-a", queue});
        for (const fs::directory_entry& job : fs::directory_iterator(folder_ / "jobs" / queue)) {
            fs::remove(job.path());
        }
        // A test may have chosen another error policy. Under stop-printer a failed job stops its
        // queue, which is why the queue is enabled again next.
        RunCommand({"lpadmin", "-p", queue, "-o", "printer-error-policy=stop-printer"});
        RunCommand({"cupsenable", queue});
        RunCommand({"cupsaccept", queue});
    }
}

PrivateCups& SharedCups() {
    // Built at the first call and ended when the process exits normally. If the constructor
    // throws, the next call tries again. Tests that share it also share its queues and logs, so
    // Reset belongs between them.
    static PrivateCups cups;
    return cups;
}

}  // namespace loopcalc::cups_test

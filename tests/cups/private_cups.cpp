#include "private_cups.h"

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace loopcalc::cups_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// What PointClientsHere sets, and the destructor puts back.
constexpr const char* kClientVariables[] = {"CUPS_SERVER", "CUPS_SERVERROOT", "LPDEST", "PRINTER",
                                            "HOME"};

// Where the CUPS administration commands and the scheduler live on Debian, often not on a
// user's PATH.
constexpr const char* kSystemBinaries = "/usr/sbin:/sbin";

void EnsureSystemBinariesOnPath() {
    const char* path = std::getenv("PATH");
    const std::string current = path != nullptr ? path : "/usr/bin:/bin";
    if (current.find("/usr/sbin") == std::string::npos) {
        ::setenv("PATH", (current + ":" + kSystemBinaries).c_str(), 1);
    }
}

void WriteText(const fs::path& path, const std::string& text, fs::perms permissions) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    fs::permissions(path, permissions);
}

int FreeLoopbackPort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(probe);
    return port;
}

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

bool HasEnded(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("State:")) {
            return line.find('Z') != std::string::npos;  // a zombie nobody has reaped yet
        }
    }
    return true;
}

// Writes each job to a file of the queue's folder, its title and options beside it, and renames it
// into place when it is complete; a file "fail" there ("STATUS MESSAGE") makes it fail
// instead, a file "delay" (seconds) makes it take that long first.
constexpr const char* kBackendScript = R"SH(#!/bin/sh
if [ $# -eq 0 ]; then
    echo 'direct sheetfile "Unknown" "Job files for the tests"'
    exit 0
fi
folder=${DEVICE_URI#sheetfile:}
if [ -f "$folder/delay" ]; then sleep "$(cat "$folder/delay")"; fi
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

CommandResult RunCommand(const std::vector<std::string>& words) {
    EnsureSystemBinariesOnPath();
    std::vector<std::string> copies = words;
    std::vector<char*> argv;
    for (std::string& word : copies) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    int output[2];
    if (::pipe(output) != 0) {
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    pid_t child = 0;
    const int failed = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    CommandResult result;
    if (failed != 0) {
        ::close(output[0]);
        result.output = "cannot start " + words.front();
        return result;
    }
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(output[0], buffer, sizeof buffer)) > 0) {
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

PrivateCups::PrivateCups() {
    // Filters and the backend run as user lp: every folder on the way must be enterable,
    // which a private TMPDIR may not be.
    fs::path base = fs::temp_directory_path();
    if ((fs::status(base).permissions() & fs::perms::others_exec) == fs::perms::none) {
        base = "/tmp";
    }
    std::string pattern = (base / "loopcalc-cups.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("no temporary folder for the scheduler");
    }
    folder_ = pattern;
    fs::permissions(folder_, fs::perms(0755));
    port_ = FreeLoopbackPort();
    WriteConfiguration();
    WriteBackend();
    const CommandResult started = RunCommand({"cupsd", "-c", (ServerRoot() / "cupsd.conf").string(),
                                              "-s", (ServerRoot() / "cups-files.conf").string()});
    std::ifstream pidFile(folder_ / "state" / "cupsd.pid");
    pidFile >> scheduler_;
    if (started.status != 0 || scheduler_ <= 0) {
        const std::string log = ReadFile(folder_ / "log" / "error_log");
        Stop();
        throw std::runtime_error("cupsd did not start: " + started.output + log);
    }
    PointClientsHere();
    try {
        AddQueues();
    } catch (...) {
        Stop();
        RestoreEnvironment();
        throw;
    }
}

PrivateCups::~PrivateCups() {
    Stop();
    RestoreEnvironment();
}

void PrivateCups::Stop() {
    if (scheduler_ > 0) {
        ::kill(scheduler_, SIGCONT);  // a test may have left it stopped
        ::kill(scheduler_, SIGTERM);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!HasEnded(scheduler_) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(10ms);
        }
        if (!HasEnded(scheduler_)) {
            ::kill(scheduler_, SIGKILL);
        }
        scheduler_ = 0;
    }
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void PrivateCups::WriteConfiguration() {
    for (const char* folder :
         {"etc/ppd", "spool/tmp", "cache", "state", "log", "bin/backend", "bin/filter", "jobs"}) {
        fs::create_directories(folder_ / folder);
    }
    for (const char* folder : {"etc", "etc/ppd", "spool", "cache", "state", "log", "bin",
                               "bin/backend", "bin/filter", "jobs"}) {
        fs::permissions(folder_ / folder, fs::perms(0755));
    }
    const std::string root = folder_.string();
    const group* systemGroup = ::getgrgid(::getgid());
    WriteText(ServerRoot() / "cups-files.conf",
              "ServerRoot " + root + "/etc\n" + "ServerBin " + root + "/bin\n" + "RequestRoot " +
                  root + "/spool\n" + "TempDir " + root + "/spool/tmp\n" + "CacheDir " + root +
                  "/cache\n" + "StateDir " + root + "/state\n" + "AccessLog " + root +
                  "/log/access_log\n" + "ErrorLog " + root + "/log/error_log\n" + "PageLog " +
                  root + "/log/page_log\n" + "FileDevice Yes\n" + "SystemGroup " +
                  (systemGroup != nullptr ? systemGroup->gr_name : "root") + "\n",
              fs::perms(0644));
    // LimitRequestBody lets a test make a document too large to be sent, after its job
    // was created; JobRetryInterval keeps the retry-job policy quick.
    WriteText(ServerRoot() / "cupsd.conf",
              "LogLevel warn\n"
              "Listen " +
                  SocketPath().string() + "\nListen 127.0.0.1:" + std::to_string(port_) +
                  "\n"
                  "Browsing No\n"
                  "BrowseLocalProtocols none\n"
                  "WebInterface No\n"
                  "DefaultAuthType None\n"
                  "JobRetryInterval 1\n"
                  "LimitRequestBody 65536\n"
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

void PrivateCups::WriteBackend() const {
    const std::string system = SystemServerBin();
    fs::create_directory_symlink(fs::path(system) / "daemon", folder_ / "bin" / "daemon");
    for (const fs::directory_entry& filter : fs::directory_iterator(fs::path(system) / "filter")) {
        fs::create_symlink(filter.path(), folder_ / "bin" / "filter" / filter.path().filename());
    }
    // texttopdf under cupsd always sees a UTF-8 charset and then embeds a font that
    // pdftotext cannot read back; us-ascii selects Courier on the same grid.
    const fs::path textToPdf = folder_ / "bin" / "filter" / "texttopdf";
    fs::remove(textToPdf);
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
    for (const char* queue : {kRawQueue, kPdfQueue}) {
        const fs::path jobs = folder_ / "jobs" / queue;
        fs::create_directory(jobs);
        fs::permissions(jobs, fs::perms(0777));  // the backend writes there as lp
        std::vector<std::string> words = {"lpadmin", "-p", queue,
                                          "-E",      "-v", "sheetfile:" + jobs.string()};
        if (std::string(queue) == kRawQueue) {
            words.insert(words.end(), {"-m", "raw"});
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

void PrivateCups::PointClientsHere() {
    EnsureSystemBinariesOnPath();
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
    savedEnvironment_.clear();
}

std::vector<fs::path> PrivateCups::PrintedJobs(const std::string& queue) const {
    std::vector<std::pair<int, fs::path>> numbered;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "jobs" / queue)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("job-") && !name.ends_with(".part")) {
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

std::string PrivateCups::TitleOf(const fs::path& job) {
    const std::string name = job.filename().string();
    return ReadFile(job.parent_path() / ("title-" + name.substr(4)));
}

std::string PrivateCups::OptionsOf(const fs::path& job) {
    const std::string name = job.filename().string();
    return ReadFile(job.parent_path() / ("options-" + name.substr(4)));
}

std::string PrivateCups::ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void PrivateCups::FailBackend(const std::string& queue, int exitStatus,
                              const std::string& message) const {
    WriteText(folder_ / "jobs" / queue / "fail", std::to_string(exitStatus) + " " + message + "\n",
              fs::perms(0644));
}

void PrivateCups::MendBackend(const std::string& queue) const {
    fs::remove(folder_ / "jobs" / queue / "fail");
    fs::remove(folder_ / "jobs" / queue / "delay");
}

void PrivateCups::FailTextFilter(bool fails) const {
    if (fails) {
        WriteText(folder_ / "filter-fails", "", fs::perms(0644));
    } else {
        fs::remove(folder_ / "filter-fails");
    }
}

void PrivateCups::DelayBackend(const std::string& queue, int seconds) const {
    WriteText(folder_ / "jobs" / queue / "delay", std::to_string(seconds) + "\n", fs::perms(0644));
}

std::string PrivateCups::QueuedJobs() const {
    return RunCommand({"lpstat", "-o"}).output;
}

void PrivateCups::Reset() const {
    // lpoptions keeps instances, and the default destination of its time, for the user (as
    // root, for every user).
    fs::remove_all(folder_ / ".cups");
    fs::remove(ServerRoot() / "lpoptions");
    FailTextFilter(false);
    for (const char* queue : {kRawQueue, kPdfQueue}) {
        MendBackend(queue);
        RunCommand({"cancel", "-a", queue});
        for (const fs::directory_entry& job : fs::directory_iterator(folder_ / "jobs" / queue)) {
            fs::remove(job.path());
        }
        RunCommand({"lpadmin", "-p", queue, "-o", "printer-error-policy=stop-printer"});
        RunCommand({"cupsenable", queue});
        RunCommand({"cupsaccept", queue});
    }
}

PrivateCups& SharedCups() {
    static PrivateCups cups;
    return cups;
}

}  // namespace loopcalc::cups_test

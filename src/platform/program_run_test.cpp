/*
 * Checks RunProgram and RunPrograms against real programs, often small shell scripts run in a
 * scratch folder. The scripts leave evidence that outlives them, such as pids, counts and marker
 * files, which a test reads once the run has returned, asking /proc whether a pid still lives. A
 * run is to have killed what it started before it returns, so these checks follow it without
 * waiting. For signals from outside, a test forks a runner child that does the run, cleans up and
 * ends by the signal, while the parent waits for pid files before it signals and then judges the
 * child by its wait status.
 */
#include "platform/program_run.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/folder_files.h"
#include "support/process_limit.h"
#include "support/scratch_folder.h"

namespace loopcalc {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using test_support::Contents;
using test_support::ScopedVariable;
using test_support::ScratchFolder;
using test_support::WriteFile;

// A process that is gone or only waits to be reaped by somebody else.
bool IsGone(pid_t process) {
    // The line starts with the pid, the name in brackets and a state letter, split here at white
    // space, which fits names without a space such as (sh) and (sleep). With no such process the
    // file cannot be opened, the first read fails and the answer is true.
    std::ifstream stat("/proc/" + std::to_string(process) + "/stat");
    std::string pid;
    std::string name;
    std::string state;
    return !(stat >> pid >> name >> state) || state == "Z";
}

ProgramRun RunShell(const std::string& script, const fs::path& folder,
                    milliseconds timeLimit = milliseconds{20'000}) {
    // The script travels as a single argument after -c, and the fields left out keep their
    // defaults, so the usual file size limit applies. The default time limit of 20 s is shorter
    // than the 60 s sleeps some scripts leave behind, so a runner that waited for those would show
    // up as kTimedOut.
    return RunProgram({"sh", {"-c", script}, folder, timeLimit});
}

TEST(ProgramRunTest, AProgramNotOnThePathIsNotFound) {
    const ScratchFolder scratch;
    const ProgramRun run =
        RunProgram({"loopcalc-no-such-program", {}, scratch.Path(), milliseconds{1000}});
    EXPECT_EQ(run.ending, ProgramRun::Ending::kNotFound);
}

TEST(ProgramRunTest, AFileThatCannotBeExecutedIsNotStarted) {
    const ScratchFolder scratch;
    const fs::path notAProgram = scratch.Path() / "not-a-program";
    // The literal is split because E and F are hex digits and would otherwise be read as part of
    // the \x7f escape. The length 12 is that one byte and the 11 of the text. The file starts as
    // an ELF program does and may be executed, so it is the exec itself that refuses it.
    WriteFile(notAProgram,
              std::string("\x7f"
                          "ELF garbage",
                          12),
              fs::perms::owner_all);
    const ProgramRun run =
        RunProgram({notAProgram.string(), {}, scratch.Path(), milliseconds{1000}});
    EXPECT_EQ(run.ending, ProgramRun::Ending::kNotStarted);
    EXPECT_EQ(run.problem, "Exec format error");
}

TEST(ProgramRunTest, CapturesBothStreamsAndTheExitStatus) {
    const ScratchFolder scratch;
    const ProgramRun run = RunShell("printf 'to out'; printf 'to err' >&2; exit 3", scratch.Path());
    EXPECT_EQ(run.ending, ProgramRun::Ending::kExited);
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.standardOutput, "to out");
    EXPECT_EQ(run.standardError, "to err");
}

TEST(ProgramRunTest, ArgumentsReachTheProgramAsTheyAreWithoutAShell) {
    const ScratchFolder scratch;
    // The first argument is printf's format, which it uses again for each of the six words after
    // it, giving six lines. A shell in between would have expanded $HOME and *, split a;b and
    // dropped the quotes; the empty last word shows as the empty line at the end.
    const std::vector<std::string> arguments{"%s\n", "two words", "$HOME", "a;b", "'q'", "*", ""};
    const ProgramRun run = RunProgram({"printf", arguments, scratch.Path(), milliseconds{5000}});
    EXPECT_EQ(run.ending, ProgramRun::Ending::kExited);
    EXPECT_EQ(run.standardOutput, "two words\n$HOME\na;b\n'q'\n*\n\n");
}

TEST(ProgramRunTest, RunsInTheWorkingFolderWithStandardInputFromDevNull) {
    const ScratchFolder scratch;
    const ProgramRun run = RunShell("pwd -P; readlink /proc/self/fd/0", scratch.Path());
    // pwd -P prints the path with symbolic links resolved, so the expected path has to be made
    // canonical too. The readlink process looks at its own descriptor 0, inherited from the shell.
    EXPECT_EQ(run.standardOutput, fs::canonical(scratch.Path()).string() + "\n" + "/dev/null\n");
}

TEST(ProgramRunTest, ReportsTheSignalThatEndedTheProgram) {
    const ScratchFolder scratch;
    // $$ is the shell's own pid, so the program itself dies of the signal, not a child whose death
    // the shell would turn into an exit status.
    const ProgramRun run = RunShell("kill -USR1 $$", scratch.Path());
    EXPECT_EQ(run.ending, ProgramRun::Ending::kSignalled);
    EXPECT_EQ(run.signalNumber, SIGUSR1);
}

TEST(ProgramRunTest, KillsAProgramAndWhatItStartedAtTheTimeLimit) {
    const ScratchFolder scratch;
    // Both pids are written well before the 3 s are up, and wait then keeps the shell alive until
    // the limit. The helper is a separate process, so killing the shell alone would leave it
    // sleeping.
    const ProgramRun run = RunShell("sleep 60 & echo $! > helper; echo $$ > main; wait",
                                    scratch.Path(), milliseconds{3'000});
    EXPECT_EQ(run.ending, ProgramRun::Ending::kTimedOut);
    const pid_t main = std::stoi(Contents(scratch.Path() / "main"));
    const pid_t helper = std::stoi(Contents(scratch.Path() / "helper"));
    EXPECT_TRUE(IsGone(main));
    EXPECT_TRUE(IsGone(helper));
}

TEST(ProgramRunTest, AProgramThatLeavesAHelperHoldingItsOutputEndsWithItsOwnStatus) {
    const ScratchFolder scratch;
    // The helper inherits the output pipe, so the pipe does not reach its end when the shell
    // exits. A runner that waited for that end would sit until the 20 s limit and report kTimedOut
    // instead of status 4.
    const ProgramRun run =
        RunShell("sleep 60 & echo $! > helper; echo done; exit 4", scratch.Path());
    EXPECT_EQ(run.ending, ProgramRun::Ending::kExited);
    EXPECT_EQ(run.exitStatus, 4);
    EXPECT_EQ(run.standardOutput, "done\n");
    EXPECT_TRUE(IsGone(std::stoi(Contents(scratch.Path() / "helper"))));
}

TEST(ProgramRunTest, KeepsABoundedPartOfAFloodOfOutputWithoutBlocking) {
    const ScratchFolder scratch;
    // Each stream gets 1,000,000 bytes, of which 65,536 are kept. Were reading to stop at the
    // bound, head would block on the full pipe and the run would end at its time limit instead of
    // with exit 0.
    const ProgramRun run = RunShell(
        "head -c 1000000 /dev/zero; head -c 1000000 /dev/zero >&2; exit 0", scratch.Path());
    EXPECT_EQ(run.ending, ProgramRun::Ending::kExited);
    EXPECT_EQ(run.standardOutput, std::string(kCapturedBytes, '\0'));
    EXPECT_EQ(run.standardError, std::string(kCapturedBytes, '\0'));
}

// The processor time a thread has used, in user and system mode.
milliseconds ProcessorTime(const rusage& usage) {
    const auto time = [](const timeval& value) {
        return std::chrono::seconds{value.tv_sec} + std::chrono::microseconds{value.tv_usec};
    };
    // User and system time are added in microseconds and cut to milliseconds once: 1,900 and 300
    // microseconds make 2,200, so 2 ms, where cutting each first would give 1.
    return std::chrono::duration_cast<milliseconds>(time(usage.ru_utime) + time(usage.ru_stime));
}

// The runner sleeps until a program writes, closes its output or ends: a second of a program
// that says nothing costs a handful of wakeups of this thread (each a voluntary context
// switch) and next to no processor time, whether or not it still holds its output open.
TEST(ProgramRunTest, WaitingForAQuietProgramWakesOnlyWhenSomethingHappens) {
    const ScratchFolder scratch;
    // The second script closes both outputs before it sleeps. A pipe with no writer left stays
    // ready for polling, so a runner that went on watching it would spin for the whole second.
    for (const char* script : {"exec sleep 1", "exec >&- 2>&-; exec sleep 1"}) {
        rusage before{};
        ::getrusage(RUSAGE_THREAD, &before);
        const ProgramRun run = RunShell(script, scratch.Path());
        rusage after{};
        ::getrusage(RUSAGE_THREAD, &after);
        EXPECT_EQ(run.ending, ProgramRun::Ending::kExited) << script;
        // A runner that looked every 100 ms would already make about ten voluntary switches in the
        // second and fail here. One that spins hardly gives up the processor, so it is the
        // processor time below that catches it.
        EXPECT_LT(after.ru_nvcsw - before.ru_nvcsw, 10) << script;
        EXPECT_LT(ProcessorTime(after) - ProcessorTime(before), milliseconds{200}) << script;
    }
}

// Another thread of this process that does not block SIGCHLD may take a program's SIGCHLD (and,
// ignoring it, lose it): the runner still sees the end of a program that has closed its
// outputs at once, not at its time limit.
TEST(ProgramRunTest, AnEndIsSeenWhenAnotherThreadTakesTheSignal) {
    const ScratchFolder scratch;
    std::atomic<bool> done{false};
    std::vector<std::thread> others;
    for (int thread = 0; thread < 2; ++thread) {
        // These threads start before the runs, so they do not inherit a signal mask that a run
        // sets up in this thread. They spin rather than sleep, which keeps them ready to be handed
        // a signal.
        others.emplace_back([&done] {
            while (!done.load()) {
            }
        });
    }
    // The kernel chooses which thread takes a signal sent to the process, so one good run would
    // prove little.
    for (int run = 0; run < 20; ++run) {
        const auto started = std::chrono::steady_clock::now();
        const ProgramRun ended =
            RunShell("exec >&- 2>&-; exec sleep 0.02", scratch.Path(), milliseconds{5000});
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(ended.ending, ProgramRun::Ending::kExited) << run;
        // The program lasts 20 ms and its limit is 5 s. The bound of 2 s lies between them, with
        // room for a loaded machine, and so tells an end seen at once from one noticed at the
        // limit.
        EXPECT_LT(took, milliseconds{2000}) << run;
    }
    // Must come before the joins, which would otherwise wait for ever. The loop above uses EXPECT,
    // not ASSERT, so that a failure still gets here: destroying a thread that was not joined ends
    // the whole process.
    done = true;
    for (std::thread& other : others) {
        other.join();
    }
}

TEST(ProgramRunTest, WrittenFilesAreCutOffAtTheLimit) {
    const ScratchFolder scratch;
    ProgramRequest request{
        "dd", {"if=/dev/zero", "of=big", "bs=4096", "count=4"}, scratch.Path(), milliseconds{5000}};
    // dd writes four blocks of 4,096 bytes. The first fills the file exactly to the limit, and the
    // second has no room at all and brings SIGXFSZ, so the file stays at 4,096 bytes.
    request.fileSizeLimitBytes = 4096;
    const ProgramRun run = RunProgram(request);
    EXPECT_EQ(run.ending, ProgramRun::Ending::kSignalled);
    EXPECT_EQ(run.signalNumber, SIGXFSZ);
    EXPECT_EQ(fs::file_size(scratch.Path() / "big"), 4096U);
}

// A pid the program wrote into the file, once it is there.
pid_t AwaitPid(const fs::path& file) {
    for (int tries = 0; tries < 60'000; ++tries) {
        const std::string text = Contents(file);
        // The newline is the last thing echo writes, so text without it is not yet a whole pid and
        // is read again a millisecond later. After 60,000 tries, at least a minute, the answer is
        // 0, which is no process's pid.
        if (text.ends_with('\n')) {
            return std::stoi(text);
        }
        std::this_thread::sleep_for(milliseconds{1});
    }
    return 0;
}

// A signal from outside while the program runs: this process stays to kill the program's
// group and remove its folder, then ends by that signal as the check does.
TEST(ProgramRunTest, ASignalFromOutsideStopsTheProgramAndLeavesNothing) {
    const ScratchFolder scratch;
    fs::create_directories(scratch.Path() / "tmp");
    const fs::path pidFile = scratch.Path() / "sleeper";
    // The signal has to end a whole process, so the run happens in a child and the test process
    // stays to look at what is left.
    const pid_t runner = ::fork();
    ASSERT_GE(runner, 0);
    if (runner == 0) {
        ::setenv("TMPDIR", (scratch.Path() / "tmp").c_str(), 1);
        int ended = 0;
        {
            // The inner block makes the folder's destructor run before the signal is raised again
            // below, since death by a signal runs no destructors.
            const PrivateFolder folder("interrupted-");
            // The pid goes to a .part file that mv then renames, so the pid file appears with its
            // content complete. exec keeps the shell's pid, so the pid in the file is that of the
            // sleep itself.
            const ProgramRun run = RunProgram(
                {"sh",
                 {"-c", "echo $$ > " + pidFile.string() + ".part; mv " + pidFile.string() +
                            ".part " + pidFile.string() + "; exec sleep 30"},
                 folder.Path(),
                 milliseconds{60'000}});
            // Any other ending leaves 0, and the child then exits with status 3, which the
            // parent's check for death by SIGTERM refuses.
            ended = run.ending == ProgramRun::Ending::kInterrupted ? run.signalNumber : 0;
        }
        if (ended != 0) {
            // The default action is restored so that the raised signal really ends the child and
            // shows in its wait status. The _exit below keeps a child that got past this from
            // going on with the parent's tests or flushing its copied buffers.
            std::signal(ended, SIG_DFL);
            std::raise(ended);
        }
        ::_exit(3);
    }
    const pid_t sleeper = AwaitPid(pidFile);
    // Checked before any kill, because pid 0 there means the caller's own process group.
    ASSERT_GT(sleeper, 0);
    ::kill(runner, SIGTERM);
    int status = 0;
    // The child ends after its cleanup, so once it is reaped the sleeper and the folder can be
    // checked without a further wait.
    ASSERT_EQ(::waitpid(runner, &status, 0), runner);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(IsGone(sleeper));
    ::kill(sleeper, SIGKILL);  // should the test fail, not left running
    EXPECT_TRUE(fs::is_empty(scratch.Path() / "tmp"));
}

TEST(ProgramRunTest, AProgramThatCannotBeRunIsNotFoundWithTheReason) {
    const ScratchFolder scratch;
    // With no execute bit for anyone, even root is refused, so the result does not depend on who
    // runs the tests.
    WriteFile(scratch.Path() / "tool", "#!/bin/sh\n", fs::perms::owner_read);
    // PATH holds just this folder, so no other tool of that name can be found instead.
    const ScopedVariable path("PATH", scratch.Path().c_str());
    const ProgramRun run = RunProgram({"tool", {}, scratch.Path(), milliseconds{1000}});
    EXPECT_EQ(run.ending, ProgramRun::Ending::kNotFound);
    EXPECT_EQ(run.problem, (scratch.Path() / "tool").string() + " is not executable");
}

// Shell programs of a batch, each told its index as $1.
std::vector<ProgramRequest> ShellBatch(const std::string& script, int count, const fs::path& folder,
                                       milliseconds ownLimit = milliseconds{60'000}) {
    std::vector<ProgramRequest> requests;
    for (int index = 0; index < count; ++index) {
        // After -c and the script, sh takes the next argument as $0, so the second "sh" fills that
        // place and the index lands in $1.
        requests.push_back({"sh", {"-c", script, "sh", std::to_string(index)}, folder, ownLimit});
    }
    return requests;
}

bool ExitedWell(std::size_t /*index*/, const ProgramRun& run) {
    return run.ending == ProgramRun::Ending::kExited && run.exitStatus == 0;
}

TEST(ProgramRunTest, ABatchRunsAtMostSoManyAtOnceAndKeepsTheOrderOfTheRequests) {
    const ScratchFolder scratch;
    // A program marks itself here, sleeps 0.3 s so that those started with it have made their
    // marks too, then counts the marks and removes its own. The folder is therefore empty again
    // when the next case starts.
    fs::create_directories(scratch.Path() / "running");
    // Each counts those running beside it while it runs.
    const std::string script =
        "touch running/$1; sleep 0.3; ls running | wc -l > seen-$1; rm running/$1; echo run $1; "
        "echo err $1 >&2";
    // For six programs: one at a time sees only itself, three at once see three, and a limit of
    // eight is never reached, so the most is six.
    const struct {
        int atOnce;
        int mostSeen;
    } cases[] = {{1, 1}, {3, 3}, {8, 6}};
    for (const auto& item : cases) {
        const ProgramBatch batch =
            RunPrograms(ShellBatch(script, 6, scratch.Path()), item.atOnce, ExitedWell);
        ASSERT_EQ(batch.runs.size(), 6U);
        EXPECT_EQ(batch.stoppedBy, std::nullopt);
        EXPECT_EQ(batch.interruption, 0);
        int mostSeen = 0;
        for (std::size_t index = 0; index < 6; ++index) {
            const ProgramRun& run = batch.runs[index];
            EXPECT_EQ(run.ending, ProgramRun::Ending::kExited) << index;
            EXPECT_EQ(run.standardOutput, "run " + std::to_string(index) + "\n");
            EXPECT_EQ(run.standardError, "err " + std::to_string(index) + "\n");
            mostSeen = std::max(
                mostSeen, std::stoi(Contents(scratch.Path() / ("seen-" + std::to_string(index)))));
        }
        // The largest count is compared for equality, so it fails both when too many run together
        // and when fewer do than allowed. Single programs may see fewer, for instance once others
        // have finished.
        EXPECT_EQ(mostSeen, item.mostSeen) << item.atOnce;
    }
}

TEST(ProgramRunTest, ARunTheBatchRefusesStopsEveryOtherAndStartsNoMore) {
    const ScratchFolder scratch;
    // The second fails at once; the others would run for a minute.
    const std::string script =
        "echo $$ > pid-$1; if [ $1 = 1 ]; then sleep 0.2; echo bad >&2; exit 5; fi; exec sleep 60";
    std::vector<std::size_t> asked;
    const ProgramBatch batch = RunPrograms(ShellBatch(script, 5, scratch.Path()), 3,
                                           [&](std::size_t index, const ProgramRun& run) {
                                               asked.push_back(index);
                                               return ExitedWell(index, run);
                                           });
    EXPECT_EQ(batch.stoppedBy, std::optional<std::size_t>{1});
    // The runs killed because of the refusal are not put to the callback, so index 1 is the one
    // entry.
    EXPECT_EQ(asked, std::vector<std::size_t>{1});
    EXPECT_EQ(batch.runs[1].ending, ProgramRun::Ending::kExited);
    EXPECT_EQ(batch.runs[1].exitStatus, 5);
    EXPECT_EQ(batch.runs[1].standardError, "bad\n");
    // With three at once, 0 and 2 were running beside 1. Their pid files hold the pid that exec
    // passed on to sleep.
    for (const std::size_t index : {0U, 2U}) {
        EXPECT_EQ(batch.runs[index].ending, ProgramRun::Ending::kCancelled) << index;
        EXPECT_TRUE(IsGone(std::stoi(Contents(scratch.Path() / ("pid-" + std::to_string(index))))))
            << index;
    }
    // These end kCancelled just like the killed ones; the missing pid file is what shows that they
    // were not started.
    for (const std::size_t index : {3U, 4U}) {
        EXPECT_EQ(batch.runs[index].ending, ProgramRun::Ending::kCancelled) << index;
        EXPECT_FALSE(fs::exists(scratch.Path() / ("pid-" + std::to_string(index)))) << index;
    }
}

// A limit says that a run has hung: one at a time, runs each well within its own limit
// take together far longer than any of them may.
TEST(ProgramRunTest, ABatchTakesAsLongAsItsRunsEachWithinItsOwnLimit) {
    const ScratchFolder scratch;
    const auto started = std::chrono::steady_clock::now();
    const ProgramBatch batch = RunPrograms(
        ShellBatch("exec sleep 1", 5, scratch.Path(), milliseconds{4'000}), 1, ExitedWell);
    // Five runs of 1 s in a row take at least 5 s, more than the 4 s limit of a single run. Were
    // the limit counted from the start of the batch, the fifth run would be killed at 4 s.
    EXPECT_GE(std::chrono::steady_clock::now() - started, milliseconds{5'000});
    EXPECT_EQ(batch.stoppedBy, std::nullopt);
    for (std::size_t index = 0; index < batch.runs.size(); ++index) {
        EXPECT_EQ(batch.runs[index].ending, ProgramRun::Ending::kExited) << index;
    }
}

TEST(ProgramRunTest, AProgramPastItsOwnLimitIsStoppedAndTheBatchAsked) {
    const ScratchFolder scratch;
    std::vector<ProgramRequest> requests = ShellBatch("exit 0", 2, scratch.Path());
    // Long enough for the other to have ended, even on a loaded machine.
    requests[0] = {"sh", {"-c", "exec sleep 60"}, scratch.Path(), milliseconds{5'000}};
    const ProgramBatch batch = RunPrograms(requests, 2, ExitedWell);
    // Run 1 exits with 0 and is accepted. Run 0 is killed at 5 s and ExitedWell refuses it, as its
    // ending is not kExited; it keeps kTimedOut and does not become kCancelled.
    EXPECT_EQ(batch.stoppedBy, std::optional<std::size_t>{0});
    EXPECT_EQ(batch.runs[0].ending, ProgramRun::Ending::kTimedOut);
    EXPECT_EQ(batch.runs[1].ending, ProgramRun::Ending::kExited);
}

// With room for two processes, a batch asked to run four at once runs two and finishes; with
// room for none, its first run fails with the reason and the limit.
TEST(ProgramRunTest, ABatchGoesOnWithTheProcessesTheSystemHasRoomFor) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can run a test process as another user with a process limit";
    }
    const auto batch = [](std::size_t runs) {
        std::vector<ProgramRequest> requests(runs, {"sleep", {"0.3"}, "/", milliseconds{10'000}});
        return RunPrograms(requests, 4, ExitedWell);
    };
    EXPECT_EQ(test_support::AsUserWithRoomFor(
                  test_support::kRunnerTestUser, 2,
                  [&] {
                      // The outcome is packed into one string: the fewest at once, then a word for
                      // each run. A run that did not exit adds its problem instead, so a failed
                      // comparison shows the reason.
                      const ProgramBatch ran = batch(5);
                      std::string said = std::to_string(ran.fewestAtOnce);
                      for (const ProgramRun& run : ran.runs) {
                          said += run.ending == ProgramRun::Ending::kExited ? " exited"
                                                                            : " " + run.problem;
                      }
                      return said;
                  }),
              "2 exited exited exited exited exited");
    // With no room at all the first 0 says that the batch went on with no smaller number, and the
    // second is the index of the run that stopped it. ExitedWell refuses a run that was not
    // started, which is why stoppedBy holds a value.
    const std::string none = test_support::AsUserWithRoomFor(test_support::kRunnerTestUser, 0, [&] {
        const ProgramBatch ran = batch(2);
        return std::to_string(ran.fewestAtOnce) + " " + std::to_string(*ran.stoppedBy) + " " +
               (ran.runs[0].ending == ProgramRun::Ending::kNotStarted ? ran.runs[0].problem : "");
    });
    EXPECT_TRUE(
        none.starts_with("0 0 no process could be started: Resource temporarily "
                         "unavailable (the limit of processes for this user, ulimit -u, "
                         "is "))
        << none;
}

// Each signal from outside during a batch: every program of it is stopped, every folder
// removed, and the runner ends by the signal once it has cleaned up.
TEST(ProgramRunTest, ASignalDuringABatchStopsEveryProgramAndLeavesNothing) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A new folder for each signal, so that AwaitPid cannot take a pid file left by the round
        // before.
        const ScratchFolder scratch;
        fs::create_directories(scratch.Path() / "tmp");
        fs::create_directories(scratch.Path() / "pids");
        const pid_t runner = ::fork();
        ASSERT_GE(runner, 0);
        if (runner == 0) {
            ::setenv("TMPDIR", (scratch.Path() / "tmp").c_str(), 1);
            int ended = 0;
            {
                // Declared first and so destroyed last: the folders are removed while the signals
                // are still held off, and a second signal cannot cut the removal short.
                const InterruptionsHeldOff heldOff;
                std::vector<std::unique_ptr<PrivateFolder>> folders;
                std::vector<ProgramRequest> requests;
                for (int index = 0; index < 4; ++index) {
                    folders.push_back(std::make_unique<PrivateFolder>("batch-"));
                    const std::string pid =
                        (scratch.Path() / "pids" / std::to_string(index)).string();
                    requests.push_back({"sh",
                                        {"-c", "echo $$ > " + pid + ".part; mv " + pid + ".part " +
                                                   pid + "; exec sleep 30"},
                                        folders.back()->Path(),
                                        milliseconds{60'000}});
                }
                const ProgramBatch batch = RunPrograms(requests, 3, ExitedWell);
                // With three at once, runs 0 to 2 are going when the signal comes, while run 3
                // still waits for a place and so ends kCancelled, not kInterrupted.
                const bool allStopped = batch.runs[0].ending == ProgramRun::Ending::kInterrupted &&
                                        batch.runs[2].ending == ProgramRun::Ending::kInterrupted &&
                                        batch.runs[3].ending == ProgramRun::Ending::kCancelled;
                ended = allStopped ? batch.interruption : 0;
            }
            // Raised outside the block, where the signals are no longer held off and the signal
            // can end the child.
            if (ended != 0) {
                std::signal(ended, SIG_DFL);
                std::raise(ended);
            }
            ::_exit(3);
        }
        std::vector<pid_t> sleepers;
        // Waits for the three that run at once, so that the signal meets a full batch. The fourth
        // has no pid file to wait for, and its absence is checked below.
        for (int index = 0; index < 3; ++index) {
            sleepers.push_back(AwaitPid(scratch.Path() / "pids" / std::to_string(index)));
        }
        ::kill(runner, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(runner, &status, 0), runner);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal << " " << status;
        for (const pid_t sleeper : sleepers) {
            EXPECT_GT(sleeper, 0);
            EXPECT_TRUE(IsGone(sleeper)) << signal;
            ::kill(sleeper, SIGKILL);  // should the test fail, not left running
        }
        EXPECT_FALSE(fs::exists(scratch.Path() / "pids" / "3")) << signal;
        EXPECT_TRUE(fs::is_empty(scratch.Path() / "tmp")) << signal;
    }
}

}  // namespace
}  // namespace loopcalc

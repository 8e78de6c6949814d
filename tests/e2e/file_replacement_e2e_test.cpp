// The files the commands write, through the real program as a user meets it: a signal while
// the PDF is written or synced (held there by strace's fault injection), the file size limit,
// a dangling link, and a FIFO with and without a program reading it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"
#include "support/folder_files.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

using loopcalc::e2e::Outcome;
using loopcalc::e2e::RunProgram;

namespace fs = std::filesystem;

using loopcalc::e2e::kSampleDesign;

using test_support::Contents;
using test_support::Entries;

// The pack less the second it was made in (cairo's CreationDate), which two runs may differ in.
std::string Undated(std::string pack) {
    const std::string date = "/CreationDate (D:";
    if (const std::size_t at = pack.find(date); at != std::string::npos) {
        const std::size_t end = pack.find(')', at);
        pack.erase(at + date.size(), end == std::string::npos ? end : end - at - date.size());
    }
    return pack;
}

// The same pack, compared without printing a PDF's bytes.
::testing::AssertionResult SamePack(const std::string& got, const std::string& expected) {
    if (Undated(got) == Undated(expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "a pack of " << got.size() << " bytes, not the "
                                         << expected.size() << " bytes of the plain file's";
}

// The words that run `loopcalc template` on the sample design into `output`.
std::vector<std::string> TemplateInto(const fs::path& output) {
    std::vector<std::string> words = {LOOPCALC_BINARY, "template"};
    words.insert(words.end(), kSampleDesign.begin(), kSampleDesign.end());
    words.insert(words.end(), {"--output", output.string()});
    return words;
}

// The pid of the program strace (at `tracer`) runs, once it runs `binary`; the children
// strace starts to try out the kernel's tracing are not it.
pid_t TracedChild(pid_t tracer, const fs::path& binary) {
    const std::string children =
        "/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) + "/children";
    for (int tries = 0; tries < 6'000; ++tries) {
        std::ifstream list(children);
        for (pid_t child = 0; list >> child;) {
            std::error_code gone;
            const fs::path program =
                fs::read_symlink("/proc/" + std::to_string(child) + "/exe", gone);
            if (!gone && fs::equivalent(program, binary, gone)) {
                return child;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

class FileReplacementE2eTest : public ::testing::Test {
  protected:
    FileReplacementE2eTest() {
        std::string pattern = ::testing::TempDir() + "file_replacement_e2e_XXXXXX";
        folder_ = ::mkdtemp(pattern.data());
    }
    ~FileReplacementE2eTest() override { fs::remove_all(folder_); }

    // A temporary file beside `target` has appeared, within a minute.
    bool TemporaryAppears(const fs::path& target) const {
        for (int tries = 0; tries < 6'000; ++tries) {
            for (const std::string& name : Entries(folder_)) {
                if (name.starts_with(target.filename().string() + ".")) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // The pack as it is written to a plain new file.
    std::string PlainPack() {
        const fs::path plain = folder_ / "plain.pdf";
        const Outcome written = RunProgram(TemplateInto(plain));
        EXPECT_EQ(written.exitStatus, 0) << written.errors;
        std::string pack = Contents(plain);
        fs::remove(plain);
        EXPECT_THAT(pack, StartsWith("%PDF-"));
        return pack;
    }

    fs::path folder_;
};

// The write or the sync held for a second by strace, and SIGTERM sent to the program once
// its temporary file is there: the program ends with the signal, the old file is as it was
// and nothing else is left.
TEST_F(FileReplacementE2eTest, SigtermWhileTheFileIsWrittenOrSyncedLeavesTheOldFileAlone) {
    for (const std::string call : {"write", "fsync"}) {
        SCOPED_TRACE(call);
        const fs::path target = folder_ / "pack.pdf";
        std::ofstream(target) << "old";
        std::vector<std::string> words = {"strace", "-f",
                                          "-o",     "/dev/null",
                                          "-e",     "trace=" + call,
                                          "-e",     "inject=" + call + ":delay_enter=1000000"};
        const std::vector<std::string> program = TemplateInto(target);
        words.insert(words.end(), program.begin(), program.end());
        std::string signalled = "no program under strace";
        const Outcome ended = RunProgram(words, [&](pid_t tracer) {
            const pid_t loopcalc = TracedChild(tracer, LOOPCALC_BINARY);
            if (loopcalc == 0) {
                return;
            }
            signalled = "no temporary file";
            if (TemporaryAppears(target)) {
                signalled = ::kill(loopcalc, SIGTERM) == 0 ? "" : std::strerror(errno);
            }
        });
        ASSERT_EQ(signalled, "") << ended.errors;
        // strace ends as its program did.
        EXPECT_EQ(ended.signal, SIGTERM) << ended.exitStatus << ended.errors;
        EXPECT_EQ(Entries(folder_), std::vector<std::string>{"pack.pdf"});
        EXPECT_EQ(Contents(target), "old");
    }
}

// Under nohup a hangup is ignored, and not held either: the write goes on and the pack is
// written whole, as it would have been without the signal.
TEST_F(FileReplacementE2eTest, UnderNohupAHangupLetsTheWriteFinish) {
    const std::string pack = PlainPack();
    const fs::path target = folder_ / "pack.pdf";
    std::ofstream(target) << "old";
    std::vector<std::string> words = {
        "nohup",       "strace",    "-f",
        "-o",          "/dev/null", "-e",
        "trace=write", "-e",        "inject=write:delay_enter=1000000"};
    const std::vector<std::string> program = TemplateInto(target);
    words.insert(words.end(), program.begin(), program.end());
    std::string signalled = "no program under strace";
    const Outcome ended = RunProgram(words, [&](pid_t nohup) {
        // nohup runs strace in its own place.
        const pid_t loopcalc = TracedChild(nohup, LOOPCALC_BINARY);
        signalled = "no temporary file";
        if (loopcalc > 0 && TemporaryAppears(target)) {
            signalled = ::kill(loopcalc, SIGHUP) == 0 ? "" : std::strerror(errno);
        }
    });
    ASSERT_EQ(signalled, "") << ended.errors;
    EXPECT_EQ(ended.exitStatus, 0) << ended.errors;
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"pack.pdf"});
    EXPECT_TRUE(SamePack(Contents(target), pack));
}

// The pack is larger than a file size limit of 20 blocks: the program ends with SIGXFSZ, as
// any program past the limit does, and leaves neither a new file nor a part of one.
TEST_F(FileReplacementE2eTest, PastTheFileSizeLimitNothingIsLeftBehind) {
    const fs::path target = folder_ / "f.pdf";
    for (const bool old : {false, true}) {
        SCOPED_TRACE(old ? "over an old file" : "a new file");
        if (old) {
            std::ofstream(target) << "old";
        }
        // No core file from SIGXFSZ's default action in the test's folder.
        std::vector<std::string> words = {"sh", "-c", "ulimit -c 0; ulimit -f 20; exec \"$@\"",
                                          "sh"};
        const std::vector<std::string> program = TemplateInto(target);
        words.insert(words.end(), program.begin(), program.end());
        const Outcome ended = RunProgram(words);
        EXPECT_EQ(ended.signal, SIGXFSZ) << ended.exitStatus << ended.errors;
        EXPECT_EQ(Entries(folder_),
                  old ? std::vector<std::string>{"f.pdf"} : std::vector<std::string>{});
        if (old) {
            EXPECT_EQ(Contents(target), "old");
        }
    }
}

// A link to a file not there yet is written through to it, as a link to one that is; the link
// stays a link.
TEST_F(FileReplacementE2eTest, ADanglingLinkIsWrittenThroughToItsTarget) {
    const std::string pack = PlainPack();
    fs::create_directory(folder_ / "packs");
    fs::create_symlink("packs/sample.pdf", folder_ / "latest.pdf");
    for (const char* round : {"dangling", "live"}) {
        SCOPED_TRACE(round);
        const Outcome written = RunProgram(TemplateInto(folder_ / "latest.pdf"));
        EXPECT_EQ(written.exitStatus, 0) << written.errors;
        EXPECT_TRUE(fs::is_symlink(folder_ / "latest.pdf"));
        EXPECT_TRUE(SamePack(Contents(folder_ / "packs" / "sample.pdf"), pack));
        EXPECT_EQ(Entries(folder_ / "packs"), std::vector<std::string>{"sample.pdf"});
    }
}

// A FIFO that nothing reads is refused at once (status 1, the reason in one line) by every
// command that writes a file; one that a program reads gets the whole pack.
TEST_F(FileReplacementE2eTest, AFifoIsRefusedWithoutAReaderAndWrittenWithOne) {
    const fs::path fifo = folder_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> check = {LOOPCALC_BINARY, "check"};
    check.insert(check.end(), kSampleDesign.begin(), kSampleDesign.end());
    check.insert(check.end(), {"--points", "3", "--svg", fifo.string()});
    std::vector<std::string> nec = {LOOPCALC_BINARY, "nec"};
    nec.insert(nec.end(), kSampleDesign.begin(), kSampleDesign.end());
    nec.insert(nec.end(), {"--output", fifo.string()});
    const struct {
        std::vector<std::string> words;
        std::string message;
    } unread[] = {
        {nec, "loopcalc nec: cannot write " + fifo.string() + ": no program is reading the pipe\n"},
        {TemplateInto(fifo),
         "loopcalc template: cannot write " + fifo.string() + ": no program is reading the pipe\n"},
        {check, "loopcalc check: cannot write the picture to " + fifo.string() +
                    ": no program is reading the pipe\n"},
    };
    for (const auto& item : unread) {
        const Outcome refused = RunProgram(item.words);
        EXPECT_EQ(refused.exitStatus, 1) << refused.errors;
        EXPECT_THAT(refused.errors, HasSubstr(item.message));
    }

    const std::string pack = PlainPack();
    std::string received;
    std::thread reader([&] {
        std::ifstream pipe(fifo, std::ios::binary);
        received.assign(std::istreambuf_iterator<char>(pipe), std::istreambuf_iterator<char>());
    });
    // The reader has the FIFO open once a writer that does not wait can open it; held open
    // until the pack is written, so that the reader sees no end before.
    int held = -1;
    while (held < 0) {
        held = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    }
    const Outcome written = RunProgram(TemplateInto(fifo));
    ::close(held);
    reader.join();
    EXPECT_EQ(written.exitStatus, 0) << written.errors;
    EXPECT_TRUE(SamePack(received, pack));
    EXPECT_EQ(Entries(folder_), std::vector<std::string>{"pipe"});
}

}  // namespace

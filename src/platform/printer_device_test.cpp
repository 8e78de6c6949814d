/*
 * Exercises the printer devices on real files, FIFOs, pipes and /dev/full. Two tables check the
 * mappings from an error number or a port status byte to a failure class. The tests on paths share
 * a fixture with a scratch folder; many of them print through a PrinterChannel, so a failure class
 * shows up as the number of the RunTimeError thrown. Where the class or the count of accepted
 * bytes matters by itself, the device's Open and Write are called directly.
 */
#include "platform/printer_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/printer_channel.h"
#include "console/run_time_error.h"

namespace loopcalc {
namespace {

namespace fs = std::filesystem;

// Views the text's own storage without copying it, so the text must outlive the span.
std::span<const unsigned char> Bytes(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(PrinterDeviceTest, ErrnoNamesTheFailureClass) {
    const struct {
        int errorNumber;
        PrinterFailure failure;
    } cases[] = {
        {ENOSPC, PrinterFailure::kOutOfPaper},  {EIO, PrinterFailure::kWriteFault},
        {EAGAIN, PrinterFailure::kNotReady},    {EBUSY, PrinterFailure::kNotReady},
        {ETIMEDOUT, PrinterFailure::kNotReady}, {ENOENT, PrinterFailure::kNoUnit},
        {ENXIO, PrinterFailure::kNoUnit},       {ENODEV, PrinterFailure::kNoUnit},
        {EACCES, PrinterFailure::kNoUnit},      {EISDIR, PrinterFailure::kNoUnit},
        {ENOTDIR, PrinterFailure::kNoUnit},     {EPIPE, PrinterFailure::kOther},
        {EINVAL, PrinterFailure::kOther},       {EBADF, PrinterFailure::kOther},
    };
    for (const auto& item : cases) {
        // The error number is streamed so that a failing row can be told from the others in the
        // loop.
        EXPECT_EQ(FailureOfErrno(item.errorNumber), item.failure) << item.errorNumber;
    }
}

// LP_PERRORP is active low: set, it means no error. A ready printer therefore shows both
// LP_PSELECD and LP_PERRORP, and losing either is a write fault. Paper out is decided first:
// LP_POUTPA alone gives kOutOfPaper although the other two bits are missing as well.
TEST(PrinterDeviceTest, ParallelPortStatusNamesTheFailureClass) {
    const struct {
        int status;
        PrinterFailure failure;
    } cases[] = {
        {LP_PSELECD | LP_PERRORP, PrinterFailure::kNone},
        {LP_PSELECD | LP_PERRORP | LP_PBUSY | LP_PACK, PrinterFailure::kNone},
        {LP_PSELECD | LP_PERRORP | LP_POUTPA, PrinterFailure::kOutOfPaper},
        {LP_POUTPA, PrinterFailure::kOutOfPaper},
        {LP_PERRORP, PrinterFailure::kWriteFault},
        {LP_PSELECD, PrinterFailure::kWriteFault},
        {0, PrinterFailure::kWriteFault},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(FailureOfLpStatus(item.status), item.failure) << item.status;
    }
}

class PrinterDeviceFileTest : public ::testing::Test {
  protected:
    PrinterDeviceFileTest() {
        // mkdtemp overwrites the six X's in place, so the pattern must be a writable string, not a
        // literal.
        std::string pattern = ::testing::TempDir() + "printer_device_XXXXXX";
        folder = ::mkdtemp(pattern.data());
    }
    // gtest builds a new fixture object for each test, so no test sees files another one left in
    // its folder.
    ~PrinterDeviceFileTest() override { fs::remove_all(folder); }

    // Prints the text through a channel on the device; gives the error number, if any.
    static std::optional<int> PrintThrough(PrinterPort& device, const std::string& text) {
        PrinterChannel channel(device);
        try {
            // EndLine ends the line with CR LF, which is why the tests expect "\r\n" after the
            // text.
            channel.SelectPrinter().Text(text).EndLine();
        } catch (const RunTimeError& failure) {
            return failure.number;
        }
        // Outside the try block: an error thrown here is not turned into a number but fails the
        // test as an unexpected exception.
        channel.Close();
        return std::nullopt;
    }

    // A file that cannot be opened reads as an empty string, so a test that cares whether the file
    // exists must ask separately.
    static std::string Contents(const fs::path& path) {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    fs::path folder;
};

// The parallel ports come before the USB printers, each in its order; a folder without any
// has none.
TEST_F(PrinterDeviceFileTest, TheFirstLinePrinterDeviceThatExistsIsChosen) {
    EXPECT_EQ(FirstLinePrinterDevice(folder), "");
    fs::create_directory(folder / "usb");
    // Plain files do for devices here, since the search goes by existence. They are added from the
    // least preferred to the most preferred, so each new one must displace the answer before it.
    std::ofstream(folder / "usb" / "lp1").put('\0');
    EXPECT_EQ(FirstLinePrinterDevice(folder), (folder / "usb" / "lp1").string());
    std::ofstream(folder / "usb" / "lp0").put('\0');
    EXPECT_EQ(FirstLinePrinterDevice(folder), (folder / "usb" / "lp0").string());
    std::ofstream(folder / "lp2").put('\0');
    EXPECT_EQ(FirstLinePrinterDevice(folder), (folder / "lp2").string());
    std::ofstream(folder / "lp0").put('\0');
    EXPECT_EQ(FirstLinePrinterDevice(folder), (folder / "lp0").string());
}

TEST_F(PrinterDeviceFileTest, ANamedFileThatHoldsTextGetsTheSheetAfterIt) {
    const fs::path path = folder / "sheets.prn";
    // The temporary stream is closed at the end of this statement, so the earlier sheet is in the
    // file before the device opens it.
    std::ofstream(path, std::ios::binary) << "earlier sheet\r\n";
    LinuxPrinterDevice device(path.string(), true);
    EXPECT_EQ(PrintThrough(device, "next"), std::nullopt);
    EXPECT_EQ(Contents(path), "earlier sheet\r\nnext\r\n");
}

TEST_F(PrinterDeviceFileTest, AMissingNamedFileIsCreatedReadableByAll) {
    const fs::path path = folder / "new.prn";
    LinuxPrinterDevice device(path.string(), true);
    EXPECT_EQ(PrintThrough(device, "sheet"), std::nullopt);
    EXPECT_EQ(Contents(path), "sheet\r\n");
    EXPECT_TRUE(fs::is_regular_file(path));
    EXPECT_NE(fs::status(path).permissions() & fs::perms::others_read, fs::perms::none);
}

TEST_F(PrinterDeviceFileTest, APathNotNamedByTheUserIsNeverCreated) {
    const fs::path path = folder / "lp0";
    LinuxPrinterDevice device(path.string(), false);
    // The path is missing and may not be created, so there is no unit to print on: error 68.
    EXPECT_EQ(PrintThrough(device, "sheet"), 68);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(PrinterDeviceFileTest, AMissingDeviceIsNeverCreatedEvenWhenNamed) {
    const fs::path path = "/dev/loopcalc-missing-printer";
    // Stops the test if the name is already taken; otherwise the remove at the end would delete
    // something the test did not make.
    ASSERT_FALSE(fs::exists(path));
    LinuxPrinterDevice device(path.string(), true);
    EXPECT_EQ(PrintThrough(device, "sheet"), 68);
    EXPECT_FALSE(fs::exists(path));
    // Does nothing when the test passes; it clears up a file in /dev should the device have
    // created one after all.
    fs::remove(path);
}

// What the interactive program refuses at its start: a printer it could never print to.
// Nothing is created or written by the look.
TEST_F(PrinterDeviceFileTest, APrinterThatCanNeverBeOpenedIsNamedWithItsReason) {
    const fs::path existing = folder / "sheets.prn";
    std::ofstream(existing, std::ios::binary) << "earlier sheet\r\n";
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // new.prn appears twice with a different namedByUser: named, it could be created and is no
    // problem; not named, it is simply missing. /dev/full passes because it opens normally and
    // refuses only the writes.
    const struct {
        std::string path;
        bool namedByUser;
        std::string problem;
    } cases[] = {
        {"/dev/full", false, ""},
        {existing.string(), true, ""},
        {fifo.string(), true, ""},  // its reader may come before the sheet is printed
        {(folder / "new.prn").string(), true, ""},
        {(folder / "new.prn").string(), false, "No such file or directory"},
        {"/dev/loopcalc-missing-printer", true, "No such file or directory"},
        {(folder / "missing" / "sheet.prn").string(), true, "No such file or directory"},
        {(existing / "sheet.prn").string(), true, "Not a directory"},
        {folder.string(), true, "Is a directory"},
    };
    for (const auto& item : cases) {
        EXPECT_EQ(PrinterDeviceProblem(item.path, item.namedByUser), item.problem)
            << item.path << (item.namedByUser ? " named" : "");
    }
    EXPECT_FALSE(fs::exists(folder / "new.prn"));
    EXPECT_EQ(Contents(existing), "earlier sheet\r\n");
}

TEST_F(PrinterDeviceFileTest, OperatingSystemFaultsBecomeTheirErrors) {
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // /dev/full opens but answers a write with ENOSPC, which counts as out of paper, error 27. The
    // others already fail to open, with ENOENT, EISDIR, ENOTDIR and ENXIO in turn; those belong to
    // kNoUnit, error 68.
    const struct {
        const char* name;
        std::string path;
        int error;
    } cases[] = {
        {"full device", "/dev/full", 27},
        {"missing folder", (folder / "missing" / "printer").string(), 68},
        {"folder", folder.string(), 68},
        {"file as folder", (folder / "fifo" / "printer").string(), 68},
        {"FIFO without a reader", fifo.string(), 68},
    };
    for (const auto& item : cases) {
        LinuxPrinterDevice device(item.path, true);
        EXPECT_EQ(PrintThrough(device, "x"), item.error) << item.name;
    }
}

TEST_F(PrinterDeviceFileTest, AFifoWhoseReaderHasGoneGivesDeviceIoError) {
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The reader must be there before the device opens, or the open itself would fail with 68 as
    // in the test above. O_NONBLOCK lets this open return without waiting for a writer.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    LinuxPrinterDevice device(fifo.string(), true);
    PrinterChannel channel(device);
    channel.SelectPrinter().Text("a");
    ::close(reader);
    try {
        // This write meets EPIPE, which is in kOther and comes out as 57. The test process
        // survives it only because SIGPIPE is ignored once a printer has been opened.
        channel.SelectPrinter().Text("b");
        ADD_FAILURE() << "the write to a FIFO without a reader was taken";
    } catch (const RunTimeError& failure) {
        EXPECT_EQ(failure.number, 57);
    }
}

TEST_F(PrinterDeviceFileTest, APrinterThatTakesNothingWithinTheTimeOutIsNotReady) {
    const fs::path fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // 50 ms in place of the default ten seconds keeps the test short, as the device has to wait
    // the whole time out.
    LinuxPrinterDevice device(fifo.string(), true, std::chrono::milliseconds{50});
    ASSERT_EQ(device.Open(), PrinterFailure::kNone);
    // A reader that reads nothing: fill the pipe through a second writer.
    const int filler = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(filler, 0);
    const std::string block(4096, 'f');
    // The filler does not block, so a full pipe ends the loop instead of hanging it. A 4096-byte
    // write is taken whole or not at all, so some room may remain; the single bytes of the next
    // loop use it up.
    while (::write(filler, block.data(), block.size()) > 0) {
    }
    while (::write(filler, block.data(), 1) > 0) {
    }
    EXPECT_EQ(device.Write(Bytes("x")).failure, PrinterFailure::kNotReady);
    ::close(filler);
    ::close(reader);
}

// In a child process, whose file size limit is 1000 bytes: fills 990 bytes, then writes 20.
// Exit status 0 when the device took exactly 10 of them and named the refusal.
[[noreturn]] void WriteAcrossAFileSizeLimit(const fs::path& path) {
    // The limit holds for the whole process and, with the hard limit lowered too, could not be
    // raised again without privilege; hence the child process.
    const rlimit limit{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // By default SIGXFSZ would end the child at the limit; ignored, the write fails with EFBIG
    // instead.
    std::signal(SIGXFSZ, SIG_IGN);
    LinuxPrinterDevice device(path.string(), true);
    const std::string filling(990, 'a');
    const bool filled =
        device.Open() == PrinterFailure::kNone && device.Write(Bytes(filling)).accepted == 990;
    // 990 + 20 = 1010 bytes would pass the limit by 10, so the file takes "0123456789" and refuses
    // the rest.
    const PortWrite partial = device.Write(Bytes("0123456789ABCDEFGHIJ"));
    const bool counted = partial.accepted == 10 && partial.failure == PrinterFailure::kOther;
    // Ends the child at once, without destructors or exit handlers, so the fixture's folder is
    // still there for the parent to look into.
    std::_Exit(filled && counted ? 0 : 1);
}

// A file that may not grow past its limit takes part of a write and then refuses the rest:
// the count says exactly where the refusal fell.
TEST_F(PrinterDeviceFileTest, AShortWriteTellsHowManyBytesReachedTheDevice) {
    const fs::path path = folder / "limited.prn";
    EXPECT_EXIT(WriteAcrossAFileSizeLimit(path), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(fs::file_size(path), 1000U);
    EXPECT_EQ(Contents(path).substr(990), "0123456789");
}

TEST(DescriptorPrinterDeviceTest, WritesTheStatementToTheDescriptor) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    DescriptorPrinterDevice device(ends[1]);
    PrinterChannel channel(device);
    channel.SelectPrinter().Text("ok").EndLine();
    channel.Close();
    char received[8] = {};
    // The buffer is larger than the four bytes expected, so surplus output would show in the
    // count. The writing end is still open, as the device's Close leaves it alone; had nothing
    // been written, this read would block.
    EXPECT_EQ(::read(ends[0], received, sizeof received), 4);
    EXPECT_EQ(std::string(received, 4), "ok\r\n");
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(DescriptorPrinterDeviceTest, AClosedDescriptorIsNoUnit) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    ::close(ends[1]);
    DescriptorPrinterDevice device(ends[1]);
    // Open has its own answer for a bad descriptor: FailureOfErrno would put EBADF in kOther.
    EXPECT_EQ(device.Open(), PrinterFailure::kNoUnit);
}

}  // namespace
}  // namespace loopcalc

// The printer on Linux: a parallel or USB printer device, a plain file, or an open descriptor
// such as standard output. A statement's bytes are written at once, and a refusal is named by
// its failure class for the printer channel, after the bytes the device took.
#pragma once

#include <chrono>
#include <filesystem>
#include <span>
#include <string>

#include "console/printer_port.h"

namespace loopcalc {

// Where the system's line printers appear: the parallel ports, then the USB printers.
inline constexpr const char* kDeviceFolder = "/dev";
inline constexpr const char* kLinePrinterDevices[] = {"lp0",     "lp1",     "lp2",     "lp3",
                                                      "usb/lp0", "usb/lp1", "usb/lp2", "usb/lp3"};

// The first line printer device of kLinePrinterDevices that exists in `devices`; empty when
// there is none.
std::string FirstLinePrinterDevice(const std::filesystem::path& devices = kDeviceFolder);

// How long a printer may take to accept one byte before it counts as not ready.
inline constexpr std::chrono::milliseconds kPrinterTimeout{10'000};

// The failure class of an operating-system error number.
PrinterFailure FailureOfErrno(int errorNumber);

// The failure class that a parallel-port status byte (LPGETSTATUS) reports, kNone when the
// printer is selected, has paper and signals no error.
PrinterFailure FailureOfLpStatus(int status);

// Writes the bytes to an open descriptor in as few writes as it takes them: waits (poll)
// until it takes more, at most `timeout` since it last took any.
PortWrite WriteWithin(int descriptor, std::span<const unsigned char> bytes,
                      std::chrono::milliseconds timeout);

// A write to a pipe whose reader has gone must come back as EPIPE rather than end the
// program: SIGPIPE is ignored for the whole process from the first open of a printer on.
void IgnoreBrokenPipeSignal();

// Why a printer at this path cannot be used at all, as LinuxPrinterDevice would open it
// (the system's words, "No such file or directory"); empty when it can. An existing path must
// open for writing (a FIFO need only be writable: its reader may come later); a missing one
// needs a folder it may be created in, where LinuxPrinterDevice may create it. Nothing is
// created or written.
std::string PrinterDeviceProblem(const std::string& path, bool namedByUser);

// A printer at a path. An existing character device is opened write-only and never created;
// a parallel or USB printer (one that answers LPGETSTATUS) is told to report failures instead
// of blocking (LPABORT). An existing regular file is appended to. A path that does not exist
// becomes a new regular file only when the user named it, and never below /dev, where a
// missing name means a printer that is not there.
class LinuxPrinterDevice final : public PrinterPort {
  public:
    LinuxPrinterDevice(std::string path, bool namedByUser,
                       std::chrono::milliseconds timeout = kPrinterTimeout);
    ~LinuxPrinterDevice() override;
    LinuxPrinterDevice(const LinuxPrinterDevice&) = delete;
    LinuxPrinterDevice& operator=(const LinuxPrinterDevice&) = delete;

    PrinterFailure Open() override;
    PortWrite Write(std::span<const unsigned char> bytes) override;
    void Close() override;

  private:
    bool MayCreate() const;

    std::string path_;
    bool namedByUser_;
    std::chrono::milliseconds timeout_;
    int descriptor_ = -1;
    bool isLpDevice_ = false;
};

// A printer on a descriptor that somebody else opened and will close (standard output for
// the batch command).
class DescriptorPrinterDevice final : public PrinterPort {
  public:
    explicit DescriptorPrinterDevice(int descriptor,
                                     std::chrono::milliseconds timeout = kPrinterTimeout);

    PrinterFailure Open() override;
    PortWrite Write(std::span<const unsigned char> bytes) override;
    void Close() override {}

  private:
    int descriptor_;
    std::chrono::milliseconds timeout_;
};

}  // namespace loopcalc

// The printer on Linux: a parallel or USB printer device, a plain file, or an open descriptor
// such as standard output. Every byte is written on its own, at once, and a refusal is named
// by its failure class for the printer channel.
#pragma once

#include <chrono>
#include <string>

#include "console/printer_port.h"

namespace loopcalc {

// The first parallel port: the printer when none is named.
inline constexpr const char* kFirstParallelPort = "/dev/lp0";

// How long a printer may take to accept one byte before it counts as not ready.
inline constexpr std::chrono::milliseconds kPrinterTimeout{10'000};

// The failure class of an operating-system error number.
PrinterFailure FailureOfErrno(int errorNumber);

// The failure class that a parallel-port status byte (LPGETSTATUS) reports, kNone when the
// printer is selected, has paper and signals no error.
PrinterFailure FailureOfLpStatus(int status);

// Writes one byte to an open descriptor: waits (poll) until the descriptor takes it, at most
// `timeout`, then writes it alone.
PrinterFailure WriteByteWithin(int descriptor, unsigned char byte,
                               std::chrono::milliseconds timeout);

// A write to a pipe whose reader has gone must come back as EPIPE rather than end the
// program: SIGPIPE is ignored for the whole process from the first open of a printer on.
void IgnoreBrokenPipeSignal();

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
    PrinterFailure WriteByte(unsigned char byte) override;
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
    PrinterFailure WriteByte(unsigned char byte) override;
    void Close() override {}

  private:
    int descriptor_;
    std::chrono::milliseconds timeout_;
};

}  // namespace loopcalc

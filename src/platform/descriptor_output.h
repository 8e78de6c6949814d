// Standard output as a stream that keeps the system's reason when a write fails (a full
// disk, a reader that has gone), so that the message can name it.
#pragma once

#include <array>
#include <ostream>
#include <streambuf>
#include <string>

namespace loopcalc {

// A stream buffer writing to an open descriptor that somebody else closes. The first write
// that fails ends the writing: what comes after is refused, so that the stream turns bad.
// A closed pipe ends the program by SIGPIPE as for any program, unless SIGPIPE is ignored.
class DescriptorOutput final : public std::streambuf {
  public:
    explicit DescriptorOutput(int descriptor);
    ~DescriptorOutput() override;
    DescriptorOutput(const DescriptorOutput&) = delete;
    DescriptorOutput& operator=(const DescriptorOutput&) = delete;

    // The system's words for the failed write ("No space left on device"); empty while none
    // has failed.
    std::string Failure() const;

  protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override;

  private:
    bool WriteOut(const char* bytes, std::size_t count);
    bool Drain();

    int descriptor_;
    int failedWith_ = 0;
    std::array<char, 16384> buffer_{};
};

// Why the last write to `out` failed, in the system's words, where its buffer is a
// DescriptorOutput that saw the failure; empty otherwise.
std::string WriteFailureOf(const std::ostream& out);

// std::cout on standard output through a DescriptorOutput for as long as it lives.
class StandardOutputStream {
  public:
    StandardOutputStream();
    ~StandardOutputStream();
    StandardOutputStream(const StandardOutputStream&) = delete;
    StandardOutputStream& operator=(const StandardOutputStream&) = delete;

  private:
    DescriptorOutput buffer_;
    std::streambuf* previous_;
};

}  // namespace loopcalc

/*
 * Gathers a stream's characters in a fixed buffer and passes them to write(2) when room runs out,
 * on a flush and on destruction. The first errno stays in failedWith_ and stops further writing,
 * which the stream sees as a bad state. StandardOutputStream puts such a buffer under std::cout.
 */
#include "platform/descriptor_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

namespace loopcalc {

DescriptorOutput::DescriptorOutput(int descriptor) : descriptor_(descriptor) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorOutput::~DescriptorOutput() {
    Drain();
}

std::string DescriptorOutput::Failure() const {
    return failedWith_ == 0 ? "" : std::strerror(failedWith_);
}

// A short write goes on from the first byte not taken, and EINTR tries the same bytes again.
bool DescriptorOutput::WriteOut(const char* bytes, std::size_t count) {
    while (count > 0 && failedWith_ == 0) {
        const ssize_t written = ::write(descriptor_, bytes, count);
        if (written > 0) {
            bytes += written;
            count -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno != EINTR) {
            failedWith_ = errno;
        } else if (written == 0) {
            failedWith_ = EIO;  // a descriptor that takes nothing and says nothing
        }
    }
    return failedWith_ == 0;
}

bool DescriptorOutput::Drain() {
    const bool drained = WriteOut(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // Emptied after a failure too, so bytes that were not written are dropped.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return drained;
}

DescriptorOutput::int_type DescriptorOutput::overflow(int_type character) {
    if (!Drain()) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(character, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(character);
        pbump(1);
    }
    // Called with eof it only drains, and success must still return something other than eof.
    return traits_type::not_eof(character);
}

std::streamsize DescriptorOutput::xsputn(const char* bytes, std::streamsize count) {
    if (failedWith_ != 0) {
        return 0;
    }
    const auto room = epptr() - pptr();
    // With 6 of 16384 bytes used, 30000 more exceed the 16378 left: the 6 go out, then the 30000
    // straight from the caller's memory.
    if (count <= room) {
        std::memcpy(pptr(), bytes, static_cast<std::size_t>(count));
        pbump(static_cast<int>(count));
        return count;
    }
    // More than the buffer holds: what it has, then these bytes, each in as few writes as
    // the descriptor takes them.
    if (!Drain() || !WriteOut(bytes, static_cast<std::size_t>(count))) {
        return 0;
    }
    return count;
}

int DescriptorOutput::sync() {
    return Drain() ? 0 : -1;
}

std::string WriteFailureOf(const std::ostream& out) {
    const auto* buffer = dynamic_cast<const DescriptorOutput*>(out.rdbuf());
    return buffer == nullptr ? "" : buffer->Failure();
}

StandardOutputStream::StandardOutputStream()
    : buffer_(STDOUT_FILENO), previous_(std::cout.rdbuf(&buffer_)) {}

StandardOutputStream::~StandardOutputStream() {
    // Flushed while buffer_ is still the one std::cout writes to.
    std::cout.flush();
    std::cout.rdbuf(previous_);
}

}  // namespace loopcalc

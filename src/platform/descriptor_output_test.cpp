#include "platform/descriptor_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>

namespace loopcalc {
namespace {

// What a pipe holds once its writing end is closed.
std::string ReadAll(int descriptor) {
    std::string read;
    char chunk[4096];
    for (ssize_t got = 0; (got = ::read(descriptor, chunk, sizeof chunk)) > 0;) {
        read.append(chunk, static_cast<std::size_t>(got));
    }
    return read;
}

// Short and long writes, more than its buffer holds among them, arrive whole and in order.
TEST(DescriptorOutputTest, EveryByteReachesTheDescriptorInOrder) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string longer(100'000, 'x');
    std::string expected;
    {
        DescriptorOutput buffer(ends[1]);
        std::ostream out(&buffer);
        // Less than the pipe holds (64 KiB), so that nothing waits for a reader.
        out << "first ";
        out.write(longer.data(), 30'000);
        out << 42 << '\n';
        expected = "first " + longer.substr(0, 30'000) + "42\n";
        EXPECT_TRUE(out.flush());
        EXPECT_EQ(buffer.Failure(), "");
        EXPECT_EQ(WriteFailureOf(out), "");
    }
    ::close(ends[1]);
    EXPECT_EQ(ReadAll(ends[0]), expected);
    ::close(ends[0]);
}

TEST(DescriptorOutputTest, AFullDeviceTurnsTheStreamBadWithTheSystemsReason) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    for (const std::size_t size : {std::size_t{10}, std::size_t{100'000}}) {
        DescriptorOutput buffer(full);
        std::ostream out(&buffer);
        out << std::string(size, 'x');
        out.flush();
        EXPECT_FALSE(out) << size;
        EXPECT_EQ(WriteFailureOf(out), "No space left on device") << size;
        // Nothing more is taken after the failure.
        out.clear();
        out << "more" << std::flush;
        EXPECT_FALSE(out) << size;
    }
    ::close(full);
}

// Where SIGPIPE is ignored (as a parent may leave it), a reader gone is a failure in words.
TEST(DescriptorOutputTest, AReaderGoneWithSigpipeIgnoredIsABrokenPipe) {
    struct sigaction ignore {};
    struct sigaction before {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &before), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    {
        DescriptorOutput buffer(ends[1]);
        std::ostream out(&buffer);
        out << "lost" << std::flush;
        EXPECT_FALSE(out);
        EXPECT_EQ(WriteFailureOf(out), "Broken pipe");
    }
    ::close(ends[1]);
    ::sigaction(SIGPIPE, &before, nullptr);
}

TEST(DescriptorOutputTest, AnotherStreamHasNoReason) {
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    EXPECT_EQ(WriteFailureOf(out), "");
}

}  // namespace
}  // namespace loopcalc

/*
 * Asks the kernel which numbers are open, to check that the end of a scope closes what is still
 * owned, that Release leaves its descriptor open, and that Reset closes the one held before.
 */
#include "platform/descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace loopcalc {
namespace {

bool IsOpen(int descriptor) {
    // F_GETFD changes nothing and fails on a number that is not open.
    return ::fcntl(descriptor, F_GETFD) != -1;
}

TEST(DescriptorTest, ClosesWhatItOwnsAndNothingItHasGivenAway) {
    int given = -1;
    int closed = -1;
    {
        Descriptor kept(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        Descriptor released(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        closed = kept.Get();
        ASSERT_TRUE(IsOpen(closed));
        given = released.Release();
        EXPECT_EQ(released.Get(), -1);
    }
    // Nothing is opened after the scope ends, so the number cannot have been reused.
    EXPECT_FALSE(IsOpen(closed));
    EXPECT_TRUE(IsOpen(given));
    ::close(given);
}

TEST(DescriptorTest, AResetClosesTheOldOne) {
    Descriptor descriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int old = descriptor.Get();
    descriptor.Reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    EXPECT_NE(descriptor.Get(), -1);
    // Opened before the old one went, the new one has a number of its own.
    EXPECT_NE(descriptor.Get(), old);
    EXPECT_FALSE(IsOpen(old));
    descriptor.Close();
    EXPECT_EQ(descriptor.Get(), -1);
}

}  // namespace
}  // namespace loopcalc

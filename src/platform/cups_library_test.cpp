#include "platform/cups_library.h"

#include <gtest/gtest.h>

#include <string>

namespace loopcalc {
namespace {

// Every function the port calls is found in the installed library, under the name the
// headers give it.
TEST(CupsLibraryTest, LoadsWithEveryFunctionThePortCalls) {
    std::string whyNot;
    const CupsLibrary* library = LoadCupsLibrary(whyNot);
    ASSERT_NE(library, nullptr) << whyNot;
    EXPECT_EQ(whyNot, "");
    // The functions work: the server libcups would use is named.
    EXPECT_NE(std::string(library->cupsServer()), "");
    EXPECT_EQ(LoadCupsLibrary(whyNot), library) << "loaded once";
}

}  // namespace
}  // namespace loopcalc

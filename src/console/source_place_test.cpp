/*
 * Checks that a SourcePlace default argument names the calling line, also when one function hands
 * its place on to another, and that a direct call names itself.
 */
#include "console/source_place.h"

#include <gtest/gtest.h>

#include <string_view>

namespace loopcalc {
namespace {

SourcePlace PlaceOfCall(SourcePlace where = SourcePlace::current()) {
    return where;
}

// Passed on as the error trap and the design steps pass theirs.
SourcePlace PlaceOfOuterCall(SourcePlace where = SourcePlace::current()) {
    // Left out, the argument would name this line instead of the outer caller's.
    return PlaceOfCall(where);
}

TEST(SourcePlaceTest, DefaultArgumentGivesTheFileAndLineOfTheCall) {
    // The call must stay on the very next line, or callLine is wrong.
    const unsigned callLine = __LINE__ + 1;
    const SourcePlace direct = PlaceOfCall();
    EXPECT_EQ(direct.line(), callLine);
    EXPECT_EQ(std::string_view(direct.file_name()), __FILE__);

    const unsigned outerLine = __LINE__ + 1;
    const SourcePlace passedOn = PlaceOfOuterCall();
    EXPECT_EQ(passedOn.line(), outerLine);
    EXPECT_EQ(std::string_view(passedOn.file_name()), __FILE__);
}

TEST(SourcePlaceTest, CurrentOutsideADefaultArgumentIsItsOwnPlace) {
    const unsigned line = __LINE__ + 1;
    constexpr SourcePlace here = SourcePlace::current();
    EXPECT_EQ(here.line(), line);
    EXPECT_EQ(std::string_view(here.file_name()), __FILE__);
}

}  // namespace
}  // namespace loopcalc

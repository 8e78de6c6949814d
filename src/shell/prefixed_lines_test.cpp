/*
 * Checks the prefixing stream against a string target: what arrives there for whole lines, for
 * nothing, and when the target itself fails.
 */
#include "shell/prefixed_lines.h"

#include <gtest/gtest.h>

#include <sstream>

namespace loopcalc {
namespace {

TEST(PrefixedLinesTest, EveryLineBeginsWithThePrefix) {
    std::ostringstream target;
    PrefixedLines lines(target, "loopcalc sheet: ");
    lines << "request id is raw-3 (1 file(s))\n"
          << "No default destination" << '.' << '\n';
    // A bare newline is itself the first character of its line, so an empty line gets the prefix
    // too.
    lines << "\n";
    EXPECT_EQ(target.str(),
              "loopcalc sheet: request id is raw-3 (1 file(s))\n"
              "loopcalc sheet: No default destination.\n"
              "loopcalc sheet: \n");
}

TEST(PrefixedLinesTest, NothingWrittenNoPrefix) {
    std::ostringstream target;
    PrefixedLines lines(target, "loopcalc sheet: ");
    lines << std::flush;
    EXPECT_EQ(target.str(), "");
    EXPECT_TRUE(lines.good());
}

TEST(PrefixedLinesTest, ATargetThatFailsFailsTheStream) {
    std::ostringstream target;
    // With badbit set nothing can be put, so overflow returns eof and the insertion marks the
    // outer stream bad.
    target.setstate(std::ios::badbit);
    PrefixedLines lines(target, "loopcalc sheet: ");
    lines << "lost\n";
    EXPECT_FALSE(lines.good());
}

}  // namespace
}  // namespace loopcalc

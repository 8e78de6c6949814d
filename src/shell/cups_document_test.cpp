#include "shell/cups_document.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace loopcalc {
namespace {

// The job itself is printed through the tests' own scheduler (tests/cups), where every fault
// of a sheet is caused for the templates too.
TEST(CupsDocumentTest, APdfJobIsUnscaledOnThePapersOfItsPages) {
    const std::string pdf =
        "%PDF-1.5\n<< /Type /Page /MediaBox [ 0 0 595.275591 841.889764 ] >>\n"
        "<< /Type /Page /MediaBox [ 0 0 2088.826701 1454.68353 ] >>\n";
    const CupsJobFormat format = PdfJobFormat(pdf);
    EXPECT_EQ(format.documentFormat, "application/pdf");
    EXPECT_EQ(format.options,
              (std::vector<std::pair<std::string, std::string>>{{"print-scaling", "none"}}));
    ASSERT_EQ(format.pages.size(), 2U);
    EXPECT_EQ(MediaKeyword(format.pages[0]), "iso_a4_210x297mm");
    EXPECT_EQ(MediaKeyword(PaperForPages(format.pages)), "custom_513.18x736.89mm_513.18x736.89mm");
}

}  // namespace
}  // namespace loopcalc

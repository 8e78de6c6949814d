// `loopcalc template` as a builder runs it: the PDF's pages rendered by pdftoppm and read by
// pdftotext, measured as a ruler would, and held against the sheet that `loopcalc sheet`
// prints for the same values.
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "page_image.h"
#include "program_run.h"

namespace {

using loopcalc::e2e::Outcome;
using loopcalc::e2e::RunProgram;
using namespace loopcalc::page_test;

namespace fs = std::filesystem;

// The page layout a builder is told of: 10 mm margins, tiles overlapping by 10 mm, and the
// footer with the scale bars under each tile's drawing.
constexpr double kMarginMm = 10.0;
constexpr double kOverlapMm = 10.0;
constexpr double kFooterMm = 26.0;

const std::vector<std::string>& kSample = loopcalc::e2e::kSampleDesign;

std::vector<std::string> Words(std::vector<std::string> head,
                               const std::vector<std::string>& more) {
    head.insert(head.end(), more.begin(), more.end());
    return head;
}

std::vector<std::string> Template(const std::vector<std::string>& more) {
    return Words(Words({LOOPCALC_BINARY, "template"}, kSample), more);
}

class Folder {
  public:
    Folder() {
        path_ = fs::temp_directory_path() /
                ("loopcalc-template-" + std::to_string(getpid()) + "-" + std::to_string(next_++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~Folder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    static inline int next_ = 0;
    fs::path path_;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The sheet's millimetre and inch texts of a line, by the start of its label.
struct SheetLine {
    std::string inches;
    std::string millimetres;
};
std::vector<SheetLine> SheetLines(const std::string& sheet, const std::string& label) {
    std::vector<SheetLine> found;
    std::istringstream lines(sheet);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.starts_with(label) && line.size() > 60) {
            std::istringstream inches(line.substr(44, 15));
            std::istringstream millimetres(line.substr(59));
            SheetLine values;
            inches >> values.inches;
            millimetres >> values.millimetres;
            found.push_back(values);
        }
    }
    return found;
}

std::string SampleSheet() {
    const Outcome sheet = RunProgram(Words({LOOPCALC_BINARY, "sheet"}, kSample));
    EXPECT_EQ(sheet.exitStatus, 0) << sheet.errors;
    return sheet.output;
}

std::string Figure(const SheetLine& line) {
    return line.millimetres + " mm (" + line.inches + " in)";
}

// The text of a field of a JSON object, its escapes undone; empty when it has none.
std::string JsonText(const std::string& json, const std::string& name) {
    std::smatch found;
    if (!std::regex_search(json, found,
                           std::regex("\"" + name + R"re(" *: *"((?:[^"\\]|\\.)*)")re"))) {
        return {};
    }
    return std::regex_replace(found[1].str(), std::regex(R"(\\(.))"), "$1");
}

Outcome MakePack(const fs::path& pdf, const std::vector<std::string>& more) {
    return RunProgram(Template(Words({"--output", pdf.string()}, more)));
}

// Page n's text, as pdftotext reads it, its lines joined by spaces.
std::string PageText(const fs::path& pdf, int page) {
    const Outcome text = RunProgram(
        {"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), pdf.string(), "-"});
    EXPECT_EQ(text.exitStatus, 0) << text.errors;
    std::string joined = text.output;
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    return std::regex_replace(joined, std::regex(" +"), " ");
}

// Each page's size in points, as pdfinfo gives them.
std::vector<std::pair<double, double>> PageSizes(const fs::path& pdf) {
    const Outcome info = RunProgram({"pdfinfo", "-f", "1", "-l", "9999", pdf.string()});
    EXPECT_EQ(info.exitStatus, 0) << info.errors;
    std::vector<std::pair<double, double>> sizes;
    const std::regex size(R"(Page +\d+ size: +([0-9.]+) x ([0-9.]+) pts)");
    for (std::sregex_iterator at(info.output.begin(), info.output.end(), size), end; at != end;
         ++at) {
        sizes.emplace_back(std::stod((*at)[1]), std::stod((*at)[2]));
    }
    return sizes;
}

// Every page rendered, in page order.
std::vector<PageImage> RenderPages(const fs::path& pdf, double dpi, const fs::path& folder) {
    const Outcome rendered = RunProgram({"pdftoppm", "-r", std::to_string(static_cast<int>(dpi)),
                                         pdf.string(), (folder / "page").string()});
    EXPECT_EQ(rendered.exitStatus, 0) << rendered.errors;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("page-")) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<PageImage> pages;
    for (const fs::path& file : files) {
        pages.push_back(ReadPpm(file, dpi));
        fs::remove(file);
    }
    return pages;
}

int PageCount(const fs::path& pdf) {
    return static_cast<int>(PageSizes(pdf).size());
}

// The 100 mm and the 4 in bar, each within 0.3 mm, on every page of every paper.
TEST(TemplateE2eTest, EveryPageCarriesBothScaleBarsAndThePrintingWords) {
    for (const char* paper : {"a4", "letter", "full"}) {
        SCOPED_TRACE(paper);
        Folder folder;
        const fs::path pdf = folder.path() / "pack.pdf";
        const Outcome made = MakePack(pdf, {"--mast", "40", "--paper", paper});
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const std::vector<PageImage> pages = RenderPages(pdf, 150.0, folder.path());
        ASSERT_EQ(static_cast<int>(pages.size()), PageCount(pdf));
        ASSERT_GE(pages.size(), 4U);
        for (std::size_t index = 0; index < pages.size(); ++index) {
            SCOPED_TRACE("page " + std::to_string(index + 1));
            const std::vector<Bar> bars = SolidBars(pages[index]);
            ASSERT_EQ(bars.size(), 2U);
            const auto near = [&](double length) {
                return std::count_if(bars.begin(), bars.end(), [&](const Bar& bar) {
                    return std::abs(bar.lengthMm - length) <= 0.3 &&
                           std::abs(bar.heightMm - 4.0) <= 0.3;
                });
            };
            EXPECT_EQ(near(100.0), 1) << bars[0].lengthMm << ", " << bars[1].lengthMm;
            EXPECT_EQ(near(101.6), 1) << bars[0].lengthMm << ", " << bars[1].lengthMm;
            const std::string text = PageText(pdf, static_cast<int>(index) + 1);
            EXPECT_NE(text.find("print at 100 % (actual size)"), std::string::npos) << text;
            EXPECT_NE(text.find("100 mm"), std::string::npos);
            EXPECT_NE(text.find("4 in"), std::string::npos);
        }
    }
}

constexpr double kA4[] = {595.276, 841.89};
constexpr double kLetter[] = {612.0, 792.0};

bool IsPaper(const std::pair<double, double>& size, const double (&paper)[2]) {
    const auto same = [](double a, double b) { return std::abs(a - b) < 0.5; };
    return (same(size.first, paper[0]) && same(size.second, paper[1])) ||
           (same(size.first, paper[1]) && same(size.second, paper[0]));
}

// Every page on the paper asked for (either way round); by default the system's paper as
// libpaper names it, else A4, with a warning that names a paper the pack does not know.
TEST(TemplateE2eTest, PagesAreOfThePaperAskedForOrTheSystemsPaper) {
    Folder folder;
    const fs::path configured = folder.path() / "papersize";
    std::ofstream(configured) << "# the machine's paper\nletter\n";
    const fs::path garbled = folder.path() / "garbled-papersize";
    std::ofstream(garbled) << "x7%q\n";
    const fs::path nothing = folder.path() / "no-papersize";
    const std::string unknown = "loopcalc template: the system's paper ";
    const struct {
        const char* name;
        std::vector<std::string> options;
        const char* papersize;  // the PAPERSIZE variable, or nullptr
        fs::path paperconf;
        const double (&paper)[2];
        std::string warning;  // all of standard error
    } cases[] = {
        {"a4", {"--paper", "a4"}, "letter", configured, kA4, ""},
        {"letter", {"--paper", "letter"}, nullptr, nothing, kLetter, ""},
        {"PAPERSIZE", {}, "Letter", nothing, kLetter, ""},
        {"PAPERCONF", {}, nullptr, configured, kLetter, ""},
        {"none", {}, nullptr, nothing, kA4, ""},
        {"tabloid",
         {},
         "tabloid",
         nothing,
         kA4,
         unknown + "\"tabloid\" (from PAPERSIZE) is not a4 or letter: the pack is on A4\n"},
        {"legal",
         {},
         "legal",
         configured,
         kA4,
         unknown + "\"legal\" (from PAPERSIZE) is not a4 or letter: the pack is on A4\n"},
        {"garbage",
         {},
         nullptr,
         garbled,
         kA4,
         unknown + "\"x7%q\" (from " + garbled.string() +
             ") is not a4 or letter: the pack is on A4\n"},
        {"asked for over garbage", {"--paper", "letter"}, nullptr, garbled, kLetter, ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        if (item.papersize != nullptr) {
            setenv("PAPERSIZE", item.papersize, 1);
        } else {
            unsetenv("PAPERSIZE");
        }
        setenv("PAPERCONF", item.paperconf.c_str(), 1);
        const fs::path pdf = folder.path() / "pack.pdf";
        const Outcome made = MakePack(pdf, item.options);
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        EXPECT_EQ(made.errors, item.warning);
        const std::vector<std::pair<double, double>> sizes = PageSizes(pdf);
        ASSERT_GE(sizes.size(), 3U);
        for (const auto& size : sizes) {
            EXPECT_TRUE(IsPaper(size, item.paper)) << size.first << " x " << size.second;
        }
    }
    unsetenv("PAPERSIZE");
    unsetenv("PAPERCONF");
}

namespace twist {

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A tag's points as the deck's GW cards give them, in millimetres.
std::vector<Point3> DeckWire(const std::string& deck, int tag) {
    std::vector<Point3> points;
    std::istringstream lines(deck);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream card(line);
        std::string kind;
        int cardTag = 0;
        int segments = 0;
        Point3 a;
        Point3 b;
        if (card >> kind >> cardTag >> segments >> a.x >> a.y >> a.z >> b.x >> b.y >> b.z &&
            kind == "GW" && cardTag == tag) {
            if (points.empty()) {
                points.push_back({a.x * 1000.0, a.y * 1000.0, a.z * 1000.0});
            }
            points.push_back({b.x * 1000.0, b.y * 1000.0, b.z * 1000.0});
        }
    }
    return points;
}

double Apart(const Point3& a, const Point3& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The point `along` mm from the wire's first point, along its segments.
Point3 Along(const std::vector<Point3>& wire, double along) {
    for (std::size_t index = 1; index < wire.size(); ++index) {
        const double step = Apart(wire[index - 1], wire[index]);
        if (along <= step) {
            const double part = along / step;
            const Point3& a = wire[index - 1];
            const Point3& b = wire[index];
            return {a.x + (b.x - a.x) * part, a.y + (b.y - a.y) * part, a.z + (b.z - a.z) * part};
        }
        along -= step;
    }
    return wire.back();
}

double Length(const std::vector<Point3>& wire) {
    double length = 0.0;
    for (std::size_t index = 1; index < wire.size(); ++index) {
        length += Apart(wire[index - 1], wire[index]);
    }
    return length;
}

bool IsBlue(const PageImage& page, int x, int y) {
    const std::uint8_t* p = page.At(x, y);
    return p[2] > 200 && p[0] < 128 && p[1] < 128;
}

}  // namespace twist

// The model's helix tube as the deck's GW cards give it, seen as the bench sees it once bent:
// each point onto the plane the tube is bent in at its middle (across and down from the
// middle, down towards the bend's centre), and how far its ends stand out of that plane.
struct BenchView {
    std::vector<Point> plan;
    double reachMm = 0.0;  // across, from the middle to an end
    double liftMm = 0.0;   // of an end, out of the plane
};

// The bench's frame of the helix tube `wire`: its middle, the direction it runs there (t), towards
// the bend's centre (n) and out of the plane it is bent in (b).
struct BenchFrame {
    twist::Point3 middle;
    twist::Point3 t;
    twist::Point3 n;
    twist::Point3 b;
    double Along(const twist::Point3& point, const twist::Point3& axis) const {
        return (point.x - middle.x) * axis.x + (point.y - middle.y) * axis.y +
               (point.z - middle.z) * axis.z;
    }
};

BenchFrame BenchFrameOf(const std::vector<twist::Point3>& wire) {
    const twist::Point3 top = wire.front();
    const twist::Point3 bottom = wire.back();
    const double a = std::hypot(top.x, top.y);
    const twist::Point3 half = twist::Along(wire, twist::Length(wire) / 2.0);
    const double angle = std::atan2(half.y, half.x);
    const twist::Point3 middle{a * std::cos(angle), a * std::sin(angle), (top.z + bottom.z) / 2.0};
    // Going down from the top end the helix turns anticlockwise seen from above, or clockwise.
    const double turnSign = top.x * half.y - top.y * half.x > 0.0 ? 1.0 : -1.0;
    const double turn = std::acos(std::clamp(
        (top.x * bottom.x + top.y * bottom.y) / (a * std::hypot(bottom.x, bottom.y)), -1.0, 1.0));
    const double perRadian = (top.z - bottom.z) / turn;
    twist::Point3 t{-turnSign * a * std::sin(angle), turnSign * a * std::cos(angle), -perRadian};
    const double tLength = std::hypot(t.x, t.y, t.z);
    t = {t.x / tLength, t.y / tLength, t.z / tLength};
    const twist::Point3 n{-std::cos(angle), -std::sin(angle), 0.0};
    const twist::Point3 b{t.y * n.z - t.z * n.y, t.z * n.x - t.x * n.z, t.x * n.y - t.y * n.x};
    return {middle, t, n, b};
}

BenchView BenchViewOf(const std::vector<twist::Point3>& wire) {
    const BenchFrame frame = BenchFrameOf(wire);
    BenchView view;
    for (const twist::Point3& point : wire) {
        view.plan.push_back({frame.Along(point, frame.t), frame.Along(point, frame.n)});
        view.reachMm = std::max(view.reachMm, std::abs(frame.Along(point, frame.t)));
    }
    view.liftMm = std::abs(frame.Along(wire.front(), frame.b));
    return view;
}

// The red line on the page is the model's tube seen onto its plane, 1:1: every point of the
// deck's wire within `within` mm of it, placed by the line's middle (its top, half-way across), and
// no red farther than that from the curve through the wire's points.
// How far the red line reaches across, and the middle that the drawing is placed by: its top,
// half-way across.
struct RedLineSpan {
    double width = 0.0;
    Point middle;
};

RedLineSpan SpanOf(const std::vector<Point>& red) {
    double left = 1e300;
    double right = -1e300;
    double top = 1e300;
    for (const Point& point : red) {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
        top = std::min(top, point.y);
    }
    // The line's centre is half its width below its top.
    return {right - left, {(left + right) / 2.0, top + 0.25}};
}

void ExpectTheModelsTube(const std::vector<Point>& red, const BenchView& view, double within) {
    ASSERT_GT(red.size(), 100U);
    const RedLineSpan span = SpanOf(red);
    const double middleX = span.middle.x;
    const double middleY = span.middle.y;
    EXPECT_NEAR(span.width, 2.0 * view.reachMm, 1.5);
    double worstWire = 0.0;
    for (const Point& wire : view.plan) {
        double nearest = 1e300;
        for (const Point& point : red) {
            nearest = std::min(nearest,
                               std::hypot(point.x - middleX - wire.x, point.y - middleY - wire.y));
        }
        worstWire = std::max(worstWire, nearest);
    }
    EXPECT_LT(worstWire, within);
    // Each red point against the circle through the three wire points about its nearest one,
    // the curve the wire's straight pieces cut across.
    double worstRed = 0.0;
    for (std::size_t index = 0; index < red.size(); index += 7) {
        const Point p{red[index].x - middleX, red[index].y - middleY};
        std::size_t nearest = 1;
        for (std::size_t at = 1; at + 1 < view.plan.size(); ++at) {
            if (std::hypot(p.x - view.plan[at].x, p.y - view.plan[at].y) <
                std::hypot(p.x - view.plan[nearest].x, p.y - view.plan[nearest].y)) {
                nearest = at;
            }
        }
        const Point& a = view.plan[nearest - 1];
        const Point& b = view.plan[nearest];
        const Point& c = view.plan[nearest + 1];
        const double d = 2.0 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
        const double a2 = a.x * a.x + a.y * a.y;
        const double b2 = b.x * b.x + b.y * b.y;
        const double c2 = c.x * c.x + c.y * c.y;
        const Point centre{(a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d,
                           (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d};
        const double radius = std::hypot(b.x - centre.x, b.y - centre.y);
        worstRed =
            std::max(worstRed, std::abs(std::hypot(p.x - centre.x, p.y - centre.y) - radius));
    }
    EXPECT_LT(worstRed, within);
}

struct LoopSheet {
    const char* name;  // as the pack names the loop
    double radiusMm;
    double helixMm;
};

std::vector<LoopSheet> SampleLoops(const std::string& sheet) {
    const std::vector<SheetLine> radii = SheetLines(sheet, "Formed radius for helix tube");
    const std::vector<SheetLine> helices = SheetLines(sheet, " Length of helix");
    EXPECT_EQ(radii.size(), 2U);
    EXPECT_EQ(helices.size(), 2U);
    if (radii.size() != 2 || helices.size() != 2) {
        return {};
    }
    return {{"Small loop", std::stod(radii[0].millimetres), std::stod(helices[0].millimetres)},
            {"Large loop", std::stod(radii[1].millimetres), std::stod(helices[1].millimetres)}};
}

// The deck `loopcalc nec` writes for the sample changed by `design`.
std::string DeckOf(const std::vector<std::string>& design) {
    const Outcome nec = RunProgram(Words(Words({LOOPCALC_BINARY, "nec"}, kSample), design));
    EXPECT_EQ(nec.exitStatus, 0) << nec.errors;
    return nec.output;
}

// On its page of its own size each loop's red centre line is the model's helix tube seen onto
// the plane it is bent in, and the blue side view is its rising half seen from the bend's
// centre, both 1:1: for both hands and three designs.
TEST(TemplateE2eTest, FullSizeBendTemplatesDrawTheModelsHelixTubes) {
    const struct {
        const char* name;
        std::vector<std::string> design;
    } designs[] = {
        {"sample", {}},
        {"flat, 435 MHz", {"--frequency", "435", "--aspect", "0.5", "--deviation", "8"}},
        {"aspect 2", {"--aspect", "2"}},
    };
    for (const auto& item : designs) {
        for (const char* sense : {"rhcp", "lhcp"}) {
            SCOPED_TRACE(std::string(item.name) + ", " + sense);
            const std::vector<std::string> design = Words(item.design, {"--sense", sense});
            const std::string deck = DeckOf(design);
            Folder folder;
            const fs::path pdf = folder.path() / "pack.pdf";
            const Outcome made = MakePack(pdf, Words(design, {"--paper", "full"}));
            ASSERT_EQ(made.exitStatus, 0) << made.errors;
            const std::vector<PageImage> pages = RenderPages(pdf, 150.0, folder.path());
            ASSERT_EQ(pages.size(), 4U);
            EXPECT_TRUE(RedPoints(pages[0]).empty());
            EXPECT_TRUE(RedPoints(pages[1]).empty());
            for (const int loop : {0, 1}) {
                SCOPED_TRACE(loop);
                const BenchView view = BenchViewOf(twist::DeckWire(deck, loop == 0 ? 3 : 8));
                const PageImage& page = pages[static_cast<std::size_t>(loop) + 2];
                ExpectTheModelsTube(RedPoints(page), view, 0.5);
                // The side view: from the middle to the rising end across, as high as it
                // stands out of the plane.
                double left = 1e300;
                double right = -1e300;
                double top = 1e300;
                double bottom = -1e300;
                for (int y = 0; y < page.height; ++y) {
                    for (int x = 0; x < page.width; ++x) {
                        if (twist::IsBlue(page, x, y)) {
                            left = std::min(left, page.Mm(x + 0.5));
                            right = std::max(right, page.Mm(x + 0.5));
                            top = std::min(top, page.Mm(y + 0.5));
                            bottom = std::max(bottom, page.Mm(y + 0.5));
                        }
                    }
                }
                EXPECT_NEAR(right - left, view.reachMm, 1.0);
                EXPECT_NEAR(bottom - top, view.liftMm, 1.0);
            }
        }
    }
}

// The deck's wires that join the helix tube `wire` at its ends, the corner arcs with a bend
// radius, each from the end it joins.
std::vector<std::vector<twist::Point3>> ArcsAtTheEnds(const std::string& deck, int helixTag) {
    const std::vector<twist::Point3> helix = twist::DeckWire(deck, helixTag);
    std::vector<std::vector<twist::Point3>> arcs;
    for (int tag = 1;; ++tag) {
        std::vector<twist::Point3> wire = twist::DeckWire(deck, tag);
        if (wire.empty()) {
            return arcs;
        }
        if (tag == helixTag) {
            continue;
        }
        for (const twist::Point3& end : {helix.front(), helix.back()}) {
            if (twist::Apart(wire.back(), end) < 0.01) {
                std::reverse(wire.begin(), wire.end());
            }
            if (twist::Apart(wire.front(), end) < 0.01) {
                arcs.push_back(wire);
                break;
            }
        }
    }
}

// Whether a black line darkens the page within `reachMm` of (x, y) mm.
bool DarkNear(const PageImage& page, double x, double y, double reachMm) {
    const double reach = reachMm * page.dpi / 25.4;
    const double px = x * page.dpi / 25.4;
    const double py = y * page.dpi / 25.4;
    for (int row = static_cast<int>(py - reach); row <= static_cast<int>(py + reach); ++row) {
        for (int column = static_cast<int>(px - reach); column <= static_cast<int>(px + reach);
             ++column) {
            if (row < 0 || column < 0 || row >= page.height || column >= page.width) {
                continue;
            }
            const std::uint8_t* p = page.At(column, row);
            if (p[0] < 110 && p[1] < 110 && p[2] < 110) {
                return true;
            }
        }
    }
    return false;
}

// Whether a cross of black lines stands at (x, y) mm: at least three of its four arms, 1.8 mm
// out, darken the page within 0.35 mm.
bool CrossAt(const PageImage& page, double x, double y) {
    int arms = 0;
    for (const auto& [dx, dy] : {std::pair{-1.8, 0.0}, {1.8, 0.0}, {0.0, -1.8}, {0.0, 1.8}}) {
        arms += DarkNear(page, x + dx, y + dy, 0.35) ? 1 : 0;
    }
    return arms >= 3;
}

double Nearest(const std::vector<Point>& points, double x, double y) {
    double nearest = 1e300;
    for (const Point& point : points) {
        nearest = std::min(nearest, std::hypot(point.x - x, point.y - y));
    }
    return nearest;
}

// With a bend radius each bend page draws the model's corner arcs at both ends of the tube in
// both views, 1:1, a cross where each bend starts and ends: in the plane view beside the red
// line, in the side view (blue) on its rising half, the falling end's arc turned over onto it.
TEST(TemplateE2eTest, ABentBuildsBendPagesDrawTheCornerArcsInBothViews) {
    for (const char* sense : {"rhcp", "lhcp"}) {
        SCOPED_TRACE(sense);
        const std::vector<std::string> design = {"--bend-radius", "20", "--sense", sense};
        const std::string deck = DeckOf(design);
        Folder folder;
        const fs::path pdf = folder.path() / "pack.pdf";
        const Outcome made = MakePack(pdf, Words(design, {"--paper", "full"}));
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const std::vector<PageImage> pages = RenderPages(pdf, 150.0, folder.path());
        ASSERT_EQ(pages.size(), 4U);
        for (const int loop : {0, 1}) {
            SCOPED_TRACE(loop);
            const int tag = loop == 0 ? 3 : 8;
            const BenchFrame frame = BenchFrameOf(twist::DeckWire(deck, tag));
            const std::vector<std::vector<twist::Point3>> arcs = ArcsAtTheEnds(deck, tag);
            ASSERT_EQ(arcs.size(), 2U);
            const PageImage& page = pages[static_cast<std::size_t>(loop) + 2];
            // The plane view, placed by the red line's middle as the full-size test places it.
            const std::vector<Point> red = RedPoints(page);
            ASSERT_GT(red.size(), 100U);
            const double middleX = SpanOf(red).middle.x;
            const double middleY = SpanOf(red).middle.y;
            // The side view, placed by its line's middle: where the blue starts on the rising
            // side, and its lowest point.
            std::vector<Point> blue;
            for (int y = 0; y < page.height; ++y) {
                for (int x = 0; x < page.width; ++x) {
                    if (twist::IsBlue(page, x, y)) {
                        blue.push_back({page.Mm(x + 0.5), page.Mm(y + 0.5)});
                    }
                }
            }
            ASSERT_GT(blue.size(), 100U);
            const bool rightRises =
                PageText(pdf, loop + 3).find("the right-hand half rises") != std::string::npos;
            double sideMiddle = rightRises ? 1e300 : -1e300;
            double level = -1e300;
            for (const Point& point : blue) {
                sideMiddle =
                    rightRises ? std::min(sideMiddle, point.x) : std::max(sideMiddle, point.x);
                level = std::max(level, point.y);
            }
            level -= 0.3;
            const double sign = rightRises ? 1.0 : -1.0;
            for (const std::vector<twist::Point3>& arc : arcs) {
                for (std::size_t index = 0; index < arc.size(); ++index) {
                    const twist::Point3& point = arc[index];
                    const double planX = middleX + frame.Along(point, frame.t);
                    const double planY = middleY + frame.Along(point, frame.n);
                    const double sideX = sideMiddle + sign * std::abs(frame.Along(point, frame.t));
                    const double sideY = level - std::abs(frame.Along(point, frame.b));
                    SCOPED_TRACE(index);
                    EXPECT_LT(Nearest(blue, sideX, sideY), 0.5) << sideX << ", " << sideY;
                    if (index == 0 || index + 1 == arc.size()) {
                        EXPECT_TRUE(CrossAt(page, planX, planY)) << planX << ", " << planY;
                        EXPECT_TRUE(CrossAt(page, sideX, sideY)) << sideX << ", " << sideY;
                    }
                }
            }
        }
    }
}

// Tiled on A4 and on Letter, a loop's tiles put side by side by their grid, each shifted by
// its area less the overlap, hold the whole of the model's tube (to 0.75 mm: the tiles are put
// together to the pixel of 100 dpi).
TEST(TemplateE2eTest, TilesTogetherHoldTheWholeTube) {
    const struct {
        const char* name;
        std::vector<std::string> design;
        const char* paper;
    } cases[] = {
        {"sample, A4", {}, "a4"},
        {"sample, Letter", {}, "letter"},
        // Its small bend's grid is moved over the drawing to leave out three of its tiles.
        {"aspect 2, A4", {"--aspect", "2"}, "a4"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const Outcome sheet =
            RunProgram(Words(Words({LOOPCALC_BINARY, "sheet"}, kSample), item.design));
        ASSERT_EQ(sheet.exitStatus, 0) << sheet.errors;
        const std::vector<LoopSheet> loops = SampleLoops(sheet.output);
        ASSERT_EQ(loops.size(), 2U);
        Folder folder;
        const fs::path pdf = folder.path() / "pack.pdf";
        const Outcome made = MakePack(pdf, Words(item.design, {"--paper", item.paper}));
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const std::vector<PageImage> pages = RenderPages(pdf, 100.0, folder.path());
        const std::regex label(
            R"((Small|Large) loop bend, tile ([A-Z])([0-9]+) of ([0-9]+) x ([0-9]+))");
        std::map<std::string, std::vector<Point>> arcs;
        std::map<std::string, int> tiles;
        // The tiles the overview lists for each loop.
        std::map<std::string, int> listed;
        const std::string overview = PageText(pdf, 1);
        const std::regex count(R"((Small|Large) loop bend, ([0-9]+) tiles of a)");
        for (std::sregex_iterator at(overview.begin(), overview.end(), count), end; at != end;
             ++at) {
            listed[(*at)[1].str() + " loop"] = std::stoi((*at)[2]);
        }
        for (std::size_t index = 2; index < pages.size(); ++index) {
            const std::string text = PageText(pdf, static_cast<int>(index) + 1);
            std::smatch found;
            ASSERT_TRUE(std::regex_search(text, found, label)) << text;
            const std::string loop = found[1].str() + " loop";
            const int column = found[2].str()[0] - 'A';
            const int row = std::stoi(found[3]) - 1;
            ++tiles[loop];
            const PageImage& page = pages[index];
            const double areaWidth = page.WidthMm() - 2 * kMarginMm;
            const double areaHeight = page.HeightMm() - 2 * kMarginMm - kFooterMm;
            for (const Point& point : RedPoints(page)) {
                // Only what lies in the tile's drawing area (to the pixel its edge cuts); the
                // overlap counts once.
                const double edge = page.Mm(1.0);
                if (point.x < kMarginMm - edge || point.x > kMarginMm + areaWidth + edge ||
                    point.y < kMarginMm - edge || point.y > kMarginMm + areaHeight + edge) {
                    ADD_FAILURE() << "red outside the drawing area at " << point.x << ", "
                                  << point.y;
                    continue;
                }
                const double x = point.x - kMarginMm;
                const double y = point.y - kMarginMm;
                if ((column > 0 && x < kOverlapMm) || (row > 0 && y < kOverlapMm)) {
                    continue;
                }
                arcs[loop].push_back(
                    {x + column * (areaWidth - kOverlapMm), y + row * (areaHeight - kOverlapMm)});
            }
        }
        const std::string deck = DeckOf(item.design);
        for (const LoopSheet& loop : loops) {
            SCOPED_TRACE(loop.name);
            EXPECT_GT(tiles[loop.name], 1);
            EXPECT_EQ(tiles[loop.name], listed[loop.name]);
            ExpectTheModelsTube(
                arcs[loop.name],
                BenchViewOf(twist::DeckWire(deck, std::string(loop.name) == "Small loop" ? 3 : 8)),
                0.75);
        }
    }
}

// The cut list, the heights and the end lifts read back as the sheet prints them.
TEST(TemplateE2eTest, FiguresReadBackAsTheSheetPrintsThem) {
    const std::string sheet = SampleSheet();
    Folder folder;
    const fs::path pdf = folder.path() / "pack.pdf";
    const Outcome made = MakePack(pdf, {"--paper", "full", "--mast", "40"});
    ASSERT_EQ(made.exitStatus, 0) << made.errors;
    const std::string overview = PageText(pdf, 1);
    const std::vector<SheetLine> helix = SheetLines(sheet, " Helix tube length less");
    const std::vector<SheetLine> diameter = SheetLines(sheet, " Diameter tube length less");
    const std::vector<SheetLine> half = SheetLines(sheet, " Half diameter tube length less");
    const std::vector<SheetLine> height = SheetLines(sheet, " Height");
    const std::vector<SheetLine> lift = SheetLines(sheet, "Formed end lift for helix tube");
    const std::vector<SheetLine> radius = SheetLines(sheet, "Formed radius for helix tube");
    for (const auto* lines : {&helix, &diameter, &half, &height, &lift, &radius}) {
        ASSERT_EQ(lines->size(), 2U);
    }
    const char* names[] = {"Small loop", "Large loop"};
    for (std::size_t loop = 0; loop < 2; ++loop) {
        SCOPED_TRACE(names[loop]);
        const std::string name = names[loop];
        for (const std::string& expected :
             {name + ": 2 helix tubes, each " + Figure(helix[loop]),
              name + ": 1 bottom diameter tube, " + Figure(diameter[loop]),
              name + ": 2 top half diameter tubes, each " + Figure(half[loop]),
              name + " height " + Figure(height[loop])}) {
            EXPECT_NE(overview.find(expected), std::string::npos) << expected << "\n" << overview;
        }
        const std::string bend = PageText(pdf, static_cast<int>(loop) + 3);
        for (const std::string& expected :
             {"Formed end lift for helix tube (each end) " + Figure(lift[loop]),
              "formed radius " + Figure(radius[loop])}) {
            EXPECT_NE(bend.find(expected), std::string::npos) << expected << "\n" << bend;
        }
    }
    const std::string strip = PageText(pdf, 5);
    for (std::size_t loop = 0; loop < 2; ++loop) {
        EXPECT_NE(strip.find(Figure(height[loop]) + " below"), std::string::npos) << strip;
    }
    // The twist and the feed in the words the check reports for the same design.
    const Outcome check =
        RunProgram(Words(Words({LOOPCALC_BINARY, "check"}, kSample), {"--points", "3", "--json"}));
    ASSERT_EQ(check.exitStatus, 0) << check.errors;
    const std::string twist = JsonText(check.output, "twist");
    const std::string feed = JsonText(check.output, "feed");
    ASSERT_NE(twist, "") << check.output;
    ASSERT_NE(feed, "") << check.output;
    EXPECT_NE(overview.find("Twist: " + twist + " "), std::string::npos) << twist << "\n"
                                                                         << overview;
    EXPECT_NE(overview.find("Feed: " + feed + " "), std::string::npos) << feed << "\n" << overview;
}

// Refused values: status 2, one line naming the problem, and no file.
TEST(TemplateE2eTest, RefusalsWriteNothing) {
    const struct {
        std::vector<std::string> options;
        const char* says;
    } cases[] = {
        {{}, "--output FILE.pdf or --printer cups:[QUEUE] is missing"},
        {{"--output", "x.pdf", "--printer", "cups:"}, "give one of them"},
        {{"--output", "pack.pdf", "--paper", "a3"}, "--paper \"a3\": must be a4, letter or full"},
        {{"--output", "pack.pdf", "--mast", "0"},
         "--mast \"0\": the mast's diameter must be above 0"},
        {{"--output", "pack.pdf", "--mast", "-5"}, "must be above 0"},
        {{"--output", "pack.pdf", "--mast", "345"}, "too wide for the small loop"},
        // Holes of 10 mm a quarter of 15 mm round apart leave 1.8 mm between them.
        {{"--output", "pack.pdf", "--mast", "15"},
         "--mast \"15\": too thin for holes of the 10 mm tube a quarter turn apart, which need "
         "2 mm of wall between them (at least 15.27887 mm)"},
        {{"--output", "pack.pdf", "--mast", "5"}, "too thin for holes"},
        {{"--output", "pack.pdf", "--tube", "22", "--frequency", "21", "--paper", "full"},
         "--paper full: the small loop bend's page would be "},
        {{"--output", "pack.pdf", "--mast", "forty"}, "--mast \"forty\": not a number"},
        {{"--output", "pack.pdf", "--printer", "/dev/lp0"}, "give one of them"},
        {{"--printer", "/dev/lp0"}, "through CUPS only"},
        {{"--output", "pack.pdf", "--tube", "copper"}, "--tube \"copper\""},
        {{"--output", "pack.pdf", "--aspect", "0"}, "aspect ratio"},
        {{"--output", "pack.pdf", "--frequency", "1"}, "too large for a template"},
        {{"--output", "pack.pdf", "--mean", "1E38", "--deviation", "1E10"}, "overflow"},
        {{"--output", "pack.pdf", "--sense", "up"}, "--sense \"up\""},
    };
    for (const auto& item : cases) {
        Folder folder;
        // Later values win: each case's own options follow the sample's.
        std::vector<std::string> words = Template(item.options);
        for (std::string& word : words) {
            if (word.ends_with(".pdf")) {
                word = (folder.path() / word).string();
            }
        }
        const Outcome refused = RunProgram(words);
        SCOPED_TRACE(refused.errors);
        EXPECT_EQ(refused.exitStatus, 2);
        EXPECT_EQ(std::count(refused.errors.begin(), refused.errors.end(), '\n'), 1);
        EXPECT_TRUE(refused.errors.starts_with("loopcalc template: "));
        EXPECT_NE(refused.errors.find(item.says), std::string::npos);
        EXPECT_EQ(refused.output, "");
        EXPECT_TRUE(folder.Entries().empty());
    }
}

// A file that cannot be written: status 1 with the reason, the old file as it was, and no
// part of the new one left behind.
TEST(TemplateE2eTest, AFailedWriteLeavesTheOldFileAndNoPartOfTheNew) {
    Folder folder;
    const fs::path existing = folder.path() / "pack.pdf";
    std::ofstream(existing) << "the old pack";
    // A file size limit stops the write part way (SIGXFSZ ignored: write fails with EFBIG).
    std::string command = "trap '' XFSZ; ulimit -f 8; exec";
    for (const std::string& word : Template({"--output", existing.string()})) {
        command += " '" + word + "'";
    }
    const Outcome limited = RunProgram({"sh", "-c", command});
    EXPECT_EQ(limited.exitStatus, 1);
    EXPECT_EQ(limited.errors,
              "loopcalc template: cannot write " + existing.string() + ": File too large\n");
    EXPECT_EQ(ReadFile(existing), "the old pack");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"pack.pdf"});

    const struct {
        fs::path target;
        const char* reason;
    } cases[] = {
        {folder.path() / "missing" / "pack.pdf", "No such file or directory"},
        {folder.path(), "Is a directory"},
    };
    for (const auto& item : cases) {
        const Outcome failed = RunProgram(Template({"--output", item.target.string()}));
        EXPECT_EQ(failed.exitStatus, 1);
        EXPECT_EQ(failed.errors, "loopcalc template: cannot write " + item.target.string() + ": " +
                                     item.reason + "\n");
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"pack.pdf"});
    }

    // And one that can: replaced whole, a PDF.
    const Outcome written = RunProgram(Template({"--output", existing.string()}));
    EXPECT_EQ(written.exitStatus, 0) << written.errors;
    EXPECT_TRUE(ReadFile(existing).starts_with("%PDF-"));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"pack.pdf"});
}

}  // namespace

// Each bend page states the hand of the model's helix tube and draws its side view with the
// end rising that rises on the model's tube (seen from the axis, facing the tube's middle);
// the finished-shape distance is the straight distance between the model tube's cut ends.
TEST(TemplateE2eTest, TheBendPagesTwistAsTheModelsHelixTubes) {
    std::map<std::string, std::string> pageWords;
    for (const char* sense : {"rhcp", "lhcp"}) {
        SCOPED_TRACE(sense);
        const Outcome nec =
            RunProgram(Words(Words({LOOPCALC_BINARY, "nec"}, kSample), {"--sense", sense}));
        ASSERT_EQ(nec.exitStatus, 0) << nec.errors;
        std::string comments;
        std::istringstream deck(nec.output);
        for (std::string line; std::getline(deck, line);) {
            if (line.starts_with("CM ")) {
                comments += line.substr(3) + " ";
            }
        }
        const bool leftHand = comments.find("(a left-hand helix)") != std::string::npos;
        ASSERT_NE(leftHand, comments.find("(a right-hand helix)") != std::string::npos);
        Folder folder;
        const fs::path pdf = folder.path() / "pack.pdf";
        const Outcome made = MakePack(pdf, {"--paper", "full", "--sense", sense});
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const std::vector<PageImage> pages = RenderPages(pdf, 75.0, folder.path());
        ASSERT_EQ(pages.size(), 4U);
        for (const int loop : {0, 1}) {
            SCOPED_TRACE(loop);
            const std::vector<twist::Point3> wire = twist::DeckWire(nec.output, loop == 0 ? 3 : 8);
            ASSERT_GE(wire.size(), 3U);
            const twist::Point3 top = wire.front();
            const twist::Point3 middle = twist::Along(wire, twist::Length(wire) / 2.0);
            // Facing the middle from the axis, the top end is on the right when the middle lies
            // anticlockwise of it seen from above.
            const bool rightRises = top.x * middle.y - top.y * middle.x > 0.0;
            const std::string text = PageText(pdf, loop + 3);
            const std::string hand = std::string(leftHand ? "left-hand" : "right-hand") +
                                     " helix: " + (std::string(sense) == "rhcp" ? "RHCP" : "LHCP");
            EXPECT_NE(text.find(hand), std::string::npos) << hand << "\n" << text;
            const std::string rising = std::string("with the bend's centre towards you, the ") +
                                       (rightRises ? "right" : "left") + "-hand end rises";
            EXPECT_NE(text.find(rising), std::string::npos) << rising << "\n" << text;
            pageWords[sense] += hand + rising;

            // The side view's blue line: its rightmost end higher on the page than its
            // leftmost when the right-hand end rises.
            const PageImage& page = pages[static_cast<std::size_t>(loop) + 2];
            int leftX = page.width;
            int rightX = -1;
            double leftY = 0.0;
            double rightY = 0.0;
            for (int y = 0; y < page.height; ++y) {
                for (int x = 0; x < page.width; ++x) {
                    if (!twist::IsBlue(page, x, y)) {
                        continue;
                    }
                    if (x < leftX) {
                        leftX = x;
                        leftY = y;
                    }
                    if (x > rightX) {
                        rightX = x;
                        rightY = y;
                    }
                }
            }
            ASSERT_GT(rightX - leftX, page.width / 100) << "no side view";
            EXPECT_EQ(rightY < leftY, rightRises) << leftY << " " << rightY;
            EXPECT_GT(std::abs(rightY - leftY), page.dpi / 25.4 * 10.0);
            // Each cut end is the sheet's joint allowance along the tube from its end.
            std::smatch inset;
            ASSERT_TRUE(std::regex_search(text, inset, std::regex(R"(each cut end ([0-9.]+) mm)")));
            std::smatch apart;
            ASSERT_TRUE(
                std::regex_search(text, apart, std::regex(R"(Finished-shape check: ([0-9.]+) mm)")))
                << text;
            const double cut = std::stod(inset[1]);
            const double expected = twist::Apart(twist::Along(wire, cut),
                                                 twist::Along(wire, twist::Length(wire) - cut));
            EXPECT_NEAR(std::stod(apart[1]), expected, 0.5);
        }
    }
    EXPECT_NE(pageWords["rhcp"], pageWords["lhcp"]);
}

// The tiles listed on the overview are the tile pages that follow, none of them without a
// part of the drawing; the sample's and a 22 mm tube's packs on few sheets.
TEST(TemplateE2eTest, EveryTileHoldsAPartOfTheDrawing) {
    const struct {
        const char* name;
        std::vector<std::string> options;
        int mostSheets;
    } cases[] = {
        {"sample, A4", {"--mast", "40", "--paper", "a4"}, 13},
        {"sample, Letter", {"--mast", "40", "--paper", "letter"}, 13},
        {"22 mm at 50.2 MHz",
         {"--tube", "22", "--frequency", "50.2", "--mast", "50", "--paper", "a4"},
         40},
        {"aspect 2, A4", {"--aspect", "2", "--paper", "a4"}, 13},
        {"flat, 435 MHz",
         {"--frequency", "435", "--aspect", "0.5", "--deviation", "8", "--paper", "a4"},
         6},
        {"tall, 29 MHz",
         {"--tube", "22", "--frequency", "29", "--aspect", "3", "--paper", "letter"},
         69},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        Folder folder;
        const fs::path pdf = folder.path() / "pack.pdf";
        const Outcome made = MakePack(pdf, item.options);
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const std::vector<PageImage> pages = RenderPages(pdf, 30.0, folder.path());
        EXPECT_LE(static_cast<int>(pages.size()), item.mostSheets);
        const std::string overview = PageText(pdf, 1);
        int listed = 1;  // the overview
        const std::regex tiles(R"(Pages? ([0-9]+)(?: to ([0-9]+))?: )");
        for (std::sregex_iterator at(overview.begin(), overview.end(), tiles), end; at != end;
             ++at) {
            const int first = std::stoi((*at)[1]);
            EXPECT_EQ(first, listed + 1);
            listed = (*at)[2].matched ? std::stoi((*at)[2]) : first;
        }
        EXPECT_EQ(listed, static_cast<int>(pages.size()));
        for (std::size_t index = 2; index < pages.size(); ++index) {
            SCOPED_TRACE("page " + std::to_string(index + 1));
            const PageImage& page = pages[index];
            // Inside the drawing area, anything but the joining marks' green; on a bend's tile,
            // a part of a drawn tube: the red line or the blue side view.
            const bool bendTile = PageText(pdf, static_cast<int>(index) + 1).find(" bend, tile ") !=
                                  std::string::npos;
            int tube = 0;
            int marked = 0;
            for (int y = 0; y < page.height; ++y) {
                for (int x = 0; x < page.width; ++x) {
                    const double mx = page.Mm(x + 0.5);
                    const double my = page.Mm(y + 0.5);
                    const std::uint8_t* p = page.At(x, y);
                    const bool green = p[1] > p[0] + 20 && p[1] > p[2] + 20;
                    if (mx > kMarginMm && mx < page.WidthMm() - kMarginMm && my > kMarginMm &&
                        my < page.HeightMm() - kMarginMm - kFooterMm && !green &&
                        (p[0] < 250 || p[1] < 250 || p[2] < 250)) {
                        ++marked;
                        tube += page.IsRed(x, y) || twist::IsBlue(page, x, y) ? 1 : 0;
                    }
                }
            }
            EXPECT_GT(marked, 0);
            if (bendTile) {
                EXPECT_GT(tube, 0) << "a bend's tile without a part of a drawn tube";
            }
        }
    }
}

// Every word on the feed page stands clear: a band just outside its box holds no ink of a
// drawn line, a tube or another word, in the enlarged view of the feed and the picture of
// the coax's way alike, for a thin and a thick tube and with a feed gap.
TEST(TemplateE2eTest, EveryWordOnTheFeedPageStandsClearOfLinesAndOtherText) {
    const struct {
        const char* name;
        std::vector<std::string> options;
    } cases[] = {
        {"sample", {"--paper", "a4"}},
        {"22 mm at 50.2 MHz", {"--tube", "22", "--frequency", "50.2", "--paper", "a4"}},
        {"feed gap 20", {"--feed-gap", "20", "--paper", "a4"}},
    };
    constexpr double kDpi = 300.0;
    // The band round a word's box, from kFromMm to kToMm outside it; on its left from kToMm
    // to kLeftToMm, past the ink a first letter's hook may reach back (the J of "Join").
    constexpr double kFromMm = 0.1;
    constexpr double kToMm = 0.4;
    constexpr double kLeftToMm = 0.6;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        Folder folder;
        const fs::path pdf = folder.path() / "pack.pdf";
        const Outcome made = MakePack(pdf, item.options);
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const Outcome rendered =
            RunProgram({"pdftoppm", "-r", std::to_string(static_cast<int>(kDpi)), "-f", "2", "-l",
                        "2", pdf.string(), (folder.path() / "feed").string()});
        ASSERT_EQ(rendered.exitStatus, 0) << rendered.errors;
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
            if (entry.path().filename().string().starts_with("feed-")) {
                files.push_back(entry.path());
            }
        }
        ASSERT_EQ(files.size(), 1U);
        const PageImage page = ReadPpm(files[0], kDpi);
        const Outcome boxes =
            RunProgram({"pdftotext", "-bbox", "-f", "2", "-l", "2", pdf.string(), "-"});
        ASSERT_EQ(boxes.exitStatus, 0) << boxes.errors;
        const std::regex word(
            R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
        std::istringstream lines(boxes.output);
        int words = 0;
        for (std::string line; std::getline(lines, line);) {
            std::smatch found;
            if (!std::regex_search(line, found, word)) {
                continue;
            }
            ++words;
            const double mm = 25.4 / 72.0;
            const double left = std::stod(found[1]) * mm;
            const double top = std::stod(found[2]) * mm;
            const double right = std::stod(found[3]) * mm;
            const double bottom = std::stod(found[4]) * mm;
            int inked = 0;
            for (int y = static_cast<int>((top - kToMm) / 25.4 * kDpi);
                 y <= static_cast<int>((bottom + kToMm) / 25.4 * kDpi); ++y) {
                for (int x = static_cast<int>((left - kLeftToMm) / 25.4 * kDpi);
                     x <= static_cast<int>((right + kToMm) / 25.4 * kDpi); ++x) {
                    if (x < 0 || y < 0 || x >= page.width || y >= page.height) {
                        continue;
                    }
                    const double mx = page.Mm(x + 0.5);
                    const double my = page.Mm(y + 0.5);
                    const bool outer = mx >= left - kLeftToMm && mx <= right + kToMm &&
                                       my >= top - kToMm && my <= bottom + kToMm;
                    const bool inner = mx > left - kToMm && mx < right + kFromMm &&
                                       my > top - kFromMm && my < bottom + kFromMm;
                    const std::uint8_t* p = page.At(x, y);
                    if (outer && !inner && (p[0] < 200 || p[1] < 200 || p[2] < 200)) {
                        ++inked;
                    }
                }
            }
            EXPECT_EQ(inked, 0) << "ink round \"" << found[5] << "\" at " << left << ", " << top
                                << " mm";
        }
        EXPECT_GT(words, 50);
    }
}

// The feed page joins the coax centre to the top halves the model drives with +V/2 and the
// braid to the others, for either hand; the tube to buy is the sheet's cut lengths and 10 %.
TEST(TemplateE2eTest, TheFeedPageJoinsTheCoaxAsTheModelDrivesTheFeed) {
    const std::string sheet = SampleSheet();
    for (const char* sense : {"rhcp", "lhcp"}) {
        SCOPED_TRACE(sense);
        const Outcome nec =
            RunProgram(Words(Words({LOOPCALC_BINARY, "nec"}, kSample), {"--sense", sense}));
        ASSERT_EQ(nec.exitStatus, 0) << nec.errors;
        // The direction of each driven half from its GW cards' far end, its terminal from the
        // sign of its EX card's voltage.
        std::map<std::string, std::vector<std::string>> terminals;
        const std::regex source(R"(EX 0 ([0-9]+) 1 0 (-?)[0-9.]+ 0)");
        for (std::sregex_iterator at(nec.output.begin(), nec.output.end(), source), end; at != end;
             ++at) {
            const int tag = std::stoi((*at)[1]);
            const twist::Point3 far = twist::DeckWire(nec.output, tag).back();
            const std::string direction = std::abs(far.x) > std::abs(far.y)
                                              ? (far.x > 0 ? "+x" : "-x")
                                              : (far.y > 0 ? "+y" : "-y");
            terminals[(*at)[2].matched && (*at)[2].length() > 0 ? "braid" : "centre"].push_back(
                std::string("the ") + (tag < 6 ? "small" : "large") + " loop's top half on " +
                direction);
        }
        ASSERT_EQ(terminals["centre"].size(), 2U) << nec.output;
        ASSERT_EQ(terminals["braid"].size(), 2U);
        Folder folder;
        const fs::path pdf = folder.path() / "pack.pdf";
        const Outcome made = MakePack(pdf, {"--sense", sense});
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const std::string feed = PageText(pdf, 2);
        for (const char* end : {"centre", "braid"}) {
            const std::string words =
                std::string("Coax ") + end + ": " + terminals[end][0] + " and " + terminals[end][1];
            EXPECT_NE(feed.find(words), std::string::npos) << words << "\n" << feed;
        }
        // The coax passes the bottom tubes between them, not down the axis where they cross;
        // the point feed is said as built.
        EXPECT_NE(feed.find("passes the two bottom tubes between them rather than through the "
                            "axis where they cross"),
                  std::string::npos)
            << feed;
        EXPECT_EQ(feed.find("down the axis"), std::string::npos);
        EXPECT_NE(feed.find("The model's feed is a point on the axis"), std::string::npos);
        EXPECT_NE(feed.find("would overlap by 1.0 mm"), std::string::npos) << feed;
        EXPECT_NE(feed.find("choke"), std::string::npos);
        const std::vector<SheetLine> height = SheetLines(sheet, " Height");
        ASSERT_EQ(height.size(), 2U);
        EXPECT_NE(
            feed.find("small loop " + Figure(height[0]) + ", large loop " + Figure(height[1])),
            std::string::npos)
            << feed;
        double total = 0.0;
        for (const auto& [label, count] : {std::pair{" Helix tube length less", 2.0},
                                           std::pair{" Diameter tube length less", 1.0},
                                           std::pair{" Half diameter tube length less", 2.0}}) {
            for (const SheetLine& line : SheetLines(sheet, label)) {
                total += count * std::stod(line.millimetres);
            }
        }
        char bought[128];
        std::snprintf(bought, sizeof bought,
                      "the cut lengths make %.2f m, with 10 %% to spare %.2f m: buy %d lengths "
                      "of 3 m",
                      total / 1000.0, total * 1.1 / 1000.0,
                      static_cast<int>(std::ceil(total * 1.1 / 3000.0)));
        EXPECT_NE(feed.find(bought), std::string::npos) << bought << "\n" << feed;
        EXPECT_NE(feed.find("Elbows: 8"), std::string::npos);
    }
}

// With a bend radius there are no elbows: the cut list gives each loop's conductor, one tube,
// its length along the centre line as the sheet's bent lengths give it, and the tube to buy is
// one piece for each with 10 % to spare, for the sample (with and without a feed gap) and a
// design whose conductors are longer than a 3 m length.
TEST(TemplateE2eTest, ABentBuildsCutListIsEachLoopsConductorAsTheSheetGivesIt) {
    const struct {
        const char* name;
        std::vector<std::string> values;
        int lengthsToBuy;  // 0: longer than a 3 m length
    } cases[] = {
        {"sample", {"--bend-radius", "20"}, 2},
        {"sample, feed gap", {"--bend-radius", "20", "--feed-gap", "20"}, 2},
        {"22 mm at 50.2 MHz", {"--tube", "22", "--frequency", "50.2", "--bend-radius", "60"}, 0},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const Outcome sheet =
            RunProgram(Words(Words({LOOPCALC_BINARY, "sheet"}, kSample), each.values));
        ASSERT_EQ(sheet.exitStatus, 0) << sheet.errors;
        const std::regex conductor(R"(\n    conductor +([0-9.]+) mm +([0-9.]+) in\n)");
        std::vector<SheetLine> lengths;
        for (std::sregex_iterator at(sheet.output.begin(), sheet.output.end(), conductor), end;
             at != end; ++at) {
            lengths.push_back({(*at)[2].str(), (*at)[1].str()});
        }
        ASSERT_EQ(lengths.size(), 2U) << sheet.output;
        Folder folder;
        const fs::path pdf = folder.path() / "pack.pdf";
        const Outcome made = MakePack(pdf, Words(each.values, {"--paper", "full"}));
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const std::string overview = PageText(pdf, 1);
        const char* names[] = {"Small loop", "Large loop"};
        for (std::size_t loop = 0; loop < 2; ++loop) {
            const std::string line = std::string(names[loop]) + ": 1 tube, " +
                                     Figure(lengths[loop]) +
                                     " along its centre line, bent at its "
                                     "four corners where the sheet's bent lengths mark them";
            EXPECT_NE(overview.find(line), std::string::npos) << line << "\n" << overview;
        }
        for (const char* elbowWords :
             {"helix tubes, each", "diameter tube", "allowance of one elbow"}) {
            EXPECT_EQ(overview.find(elbowWords), std::string::npos) << elbowWords << "\n"
                                                                    << overview;
        }
        const std::string feed = PageText(pdf, 2);
        const double small = std::stod(lengths[0].millimetres);
        const double large = std::stod(lengths[1].millimetres);
        char bought[256];
        std::snprintf(bought, sizeof bought,
                      "Tube: each loop's conductor in one piece, %.2f m and %.2f m, with 10 %% to "
                      "spare %.2f m and %.2f m: ",
                      small / 1000.0, large / 1000.0, small * 1.1 / 1000.0, large * 1.1 / 1000.0);
        const std::string buy =
            each.lengthsToBuy > 0
                ? "buy " + std::to_string(each.lengthsToBuy) + " lengths of 3 m, one for each."
                : std::string("longer than a length of 3 m, buy them from a coil.");
        EXPECT_NE(feed.find(bought + buy), std::string::npos) << bought << buy << "\n" << feed;
        EXPECT_NE(feed.find("Elbows: none, the corners are bent."), std::string::npos) << feed;
    }
}

namespace picture {

// The centres of the page's magenta dots (connected pixels), in mm.
std::vector<Point> MagentaDots(const PageImage& page) {
    std::vector<int> seen(static_cast<std::size_t>(page.width * page.height), 0);
    const auto magenta = [&](int x, int y) {
        const std::uint8_t* p = page.At(x, y);
        return p[0] > 180 && p[1] < 110 && p[2] > 180;
    };
    std::vector<Point> dots;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (!magenta(x, y) || seen[static_cast<std::size_t>(y * page.width + x)]) {
                continue;
            }
            std::vector<std::pair<int, int>> stack = {{x, y}};
            seen[static_cast<std::size_t>(y * page.width + x)] = 1;
            double sumX = 0.0;
            double sumY = 0.0;
            int count = 0;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                sumX += px + 0.5;
                sumY += py + 0.5;
                ++count;
                for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = px + dx;
                    const int ny = py + dy;
                    if (nx >= 0 && ny >= 0 && nx < page.width && ny < page.height &&
                        !seen[static_cast<std::size_t>(ny * page.width + nx)] && magenta(nx, ny)) {
                        seen[static_cast<std::size_t>(ny * page.width + nx)] = 1;
                        stack.push_back({nx, ny});
                    }
                }
            }
            dots.push_back({page.Mm(sumX / count), page.Mm(sumY / count)});
        }
    }
    return dots;
}

// The model's points as the view the page names shows them, on the page's scale: across to
// the viewer's right, up the page, in mm of paper.
std::vector<Point> Projected(const std::vector<twist::Point3>& points, double azimuthDeg,
                             double elevationDeg, double scale) {
    const double a = azimuthDeg * M_PI / 180.0;
    const double e = elevationDeg * M_PI / 180.0;
    // The viewer looks along -(cos e cos a, cos e sin a, sin e); right is horizontal.
    const double right[] = {-std::sin(a), std::cos(a), 0.0};
    const double up[] = {-std::sin(e) * std::cos(a), -std::sin(e) * std::sin(a), std::cos(e)};
    std::vector<Point> projected;
    for (const twist::Point3& p : points) {
        const double across = p.x * right[0] + p.y * right[1] + p.z * right[2];
        const double rise = p.x * up[0] + p.y * up[1] + p.z * up[2];
        const Point point{across / scale, -rise / scale};
        if (std::none_of(projected.begin(), projected.end(), [&](const Point& other) {
                return std::hypot(other.x - point.x, other.y - point.y) < 1.0;
            })) {
            projected.push_back(point);
        }
    }
    return projected;
}

// The dots, moved by the difference of the two sets' means, each within 0.5 mm of its own
// projected point.
void ExpectDotsOnProjection(const std::vector<Point>& dots, const std::vector<Point>& projected) {
    ASSERT_EQ(dots.size(), projected.size());
    double dx = 0.0;
    double dy = 0.0;
    for (std::size_t index = 0; index < dots.size(); ++index) {
        dx += (dots[index].x - projected[index].x) / static_cast<double>(dots.size());
        dy += (dots[index].y - projected[index].y) / static_cast<double>(dots.size());
    }
    for (const Point& point : projected) {
        double nearest = 1e9;
        for (const Point& dot : dots) {
            nearest = std::min(nearest, std::hypot(dot.x - dx - point.x, dot.y - dy - point.y));
        }
        EXPECT_LT(nearest, 0.5) << point.x << ", " << point.y;
    }
}

}  // namespace picture

// The overview's pictures put the elbows where the model's helix tubes end, in the view and
// at the scale the page names, within 0.5 mm on the paper.
TEST(TemplateE2eTest, TheOverviewsPicturesShowTheModelsElbows) {
    for (const char* sense : {"rhcp", "lhcp"}) {
        SCOPED_TRACE(sense);
        const Outcome nec =
            RunProgram(Words(Words({LOOPCALC_BINARY, "nec"}, kSample), {"--sense", sense}));
        ASSERT_EQ(nec.exitStatus, 0) << nec.errors;
        std::vector<twist::Point3> elbows;
        for (const int tag : {3, 4, 8, 9}) {
            const std::vector<twist::Point3> wire = twist::DeckWire(nec.output, tag);
            ASSERT_GE(wire.size(), 2U);
            elbows.push_back(wire.front());
            elbows.push_back(wire.back());
        }
        Folder folder;
        const fs::path pdf = folder.path() / "pack.pdf";
        const Outcome made = MakePack(pdf, {"--mast", "40", "--sense", sense});
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const std::string text = PageText(pdf, 1);
        std::smatch oblique;
        ASSERT_TRUE(std::regex_search(
            text, oblique,
            std::regex(R"(seen from azimuth (-?[0-9.]+) degrees, ([0-9.]+) degrees above the )"
                       R"(horizon \(1:([0-9.]+)\))")))
            << text;
        std::smatch above;
        ASSERT_TRUE(
            std::regex_search(text, above, std::regex(R"(Seen from above \(1:([0-9.]+)\))")));
        const std::vector<PageImage> pages = RenderPages(pdf, 150.0, folder.path());
        ASSERT_GE(pages.size(), 1U);
        // The legend's dot stands just before its word, the page's last "elbow".
        const Outcome boxes =
            RunProgram({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"});
        const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" )re"
                              R"re(yMax="([0-9.]+)">elbow</word>)re");
        double legendX = -1.0;
        double legendY = -1.0;
        for (std::sregex_iterator at(boxes.output.begin(), boxes.output.end(), word), end;
             at != end; ++at) {
            legendX = std::stod((*at)[1]) * 25.4 / 72.0;
            legendY = (std::stod((*at)[2]) + std::stod((*at)[3])) / 2.0 * 25.4 / 72.0;
        }
        ASSERT_GT(legendX, 0.0) << boxes.output;
        // The oblique view on the left of the page, the view from above on the right.
        std::vector<Point> left;
        std::vector<Point> right;
        for (const Point& dot : picture::MagentaDots(pages[0])) {
            if (std::abs(dot.y - legendY) < 2.0 && dot.x < legendX && dot.x > legendX - 6.0) {
                continue;
            }
            (dot.x < pages[0].WidthMm() / 2.0 + 10.0 ? left : right).push_back(dot);
        }
        std::sort(left.begin(), left.end(),
                  [](const Point& a, const Point& b) { return a.x < b.x; });
        SCOPED_TRACE("oblique");
        picture::ExpectDotsOnProjection(
            left, picture::Projected(elbows, std::stod(oblique[1]), std::stod(oblique[2]),
                                     std::stod(oblique[3])));
        SCOPED_TRACE("from above");
        picture::ExpectDotsOnProjection(
            right, picture::Projected(elbows, -90.0, 90.0, std::stod(above[1])));

        // From above, C marks the halves the model drives with +V/2, B the others: each
        // letter lies from the axis (the elbows' middle) the way its half runs.
        ASSERT_FALSE(right.empty());
        Point axis;
        for (const Point& dot : right) {
            axis.x += dot.x / static_cast<double>(right.size());
            axis.y += dot.y / static_cast<double>(right.size());
        }
        std::map<std::string, std::vector<Point>> expected;  // letter: unit directions, page
        const std::regex source(R"(EX 0 ([0-9]+) 1 0 (-?)[0-9.]+ 0)");
        for (std::sregex_iterator at(nec.output.begin(), nec.output.end(), source), end; at != end;
             ++at) {
            const twist::Point3 far = twist::DeckWire(nec.output, std::stoi((*at)[1])).back();
            const double length = std::hypot(far.x, far.y);
            expected[(*at)[2].length() > 0 ? "B" : "C"].push_back(
                {far.x / length, -far.y / length});
        }
        const std::regex letter(
            R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([CB])</word>)re");
        std::map<std::string, int> found;
        std::map<std::string, int> foundOblique;
        for (std::sregex_iterator at(boxes.output.begin(), boxes.output.end(), letter), end;
             at != end; ++at) {
            const double x = (std::stod((*at)[1]) + std::stod((*at)[3])) / 2.0 * 25.4 / 72.0;
            const double y = (std::stod((*at)[2]) + std::stod((*at)[4])) / 2.0 * 25.4 / 72.0;
            const double length = std::hypot(x - axis.x, y - axis.y);
            const std::string name = (*at)[5];
            if (x < pages[0].WidthMm() / 2.0 + 10.0) {
                ++foundOblique[name];  // the oblique view's, left of the view from above
                continue;
            }
            bool along = false;
            for (const Point& direction : expected[name]) {
                const double cosine =
                    ((x - axis.x) * direction.x + (y - axis.y) * direction.y) / length;
                along = along || cosine > 0.9;
            }
            EXPECT_TRUE(along) << name << " at " << x - axis.x << ", " << y - axis.y;
            ++found[name];
        }
        EXPECT_EQ(found["C"], 2);
        EXPECT_EQ(found["B"], 2);
        // The oblique view carries C, B and the axes too, so that it can be tied to the view
        // from above.
        EXPECT_EQ(foundOblique["C"], 2);
        EXPECT_EQ(foundOblique["B"], 2);
        for (const char* axisWord : {">+x<", ">+y<"}) {
            std::size_t count = 0;
            for (std::size_t at = boxes.output.find(axisWord); at != std::string::npos;
                 at = boxes.output.find(axisWord, at + 1)) {
                ++count;
            }
            EXPECT_GE(count, 2U) << axisWord;
        }
    }
}

namespace strip {

// Where the page's long lines run, in mm: with `across` the x of each column whose dark pixels
// run over at least half of the rows from `from` to `to` mm (the strip's edges and its dashed
// drilling lines), else the y of each such row over those columns (a strip turned along the
// paper).
std::vector<double> LongLines(const PageImage& page, bool across, double from, double to) {
    std::vector<double> lines;
    const int first = static_cast<int>(from / 25.4 * page.dpi);
    const int last = static_cast<int>(to / 25.4 * page.dpi);
    for (int at = 0; at < (across ? page.width : page.height); ++at) {
        int dark = 0;
        for (int along = first; along < last; ++along) {
            dark += (across ? page.IsDark(at, along) : page.IsDark(along, at)) ? 1 : 0;
        }
        if (dark * 2 >= last - first) {
            const double mm = page.Mm(at + 0.5);
            if (lines.empty() || mm - lines.back() > 1.0) {
                lines.push_back(mm);
            } else {
                lines.back() = (lines.back() + mm) / 2.0;  // a line two pixels wide
            }
        }
    }
    return lines;
}

// The x of each long column from `top` to `bottom` mm.
std::vector<double> LongVerticalLines(const PageImage& page, double top, double bottom) {
    return LongLines(page, true, top, bottom);
}

// The y of each long row from `left` to `right` mm.
std::vector<double> LongHorizontalLines(const PageImage& page, double left, double right) {
    return LongLines(page, false, left, right);
}

}  // namespace strip

// Each wrap strip, 1:1, is its loop's pipe unrolled, as wide as the circumference of the
// loop's diameter less the conductor and with its join line there, an overlap to glue beyond
// it: the two helices are the straight lines of a half turn down the sheet's loop height, at
// its angle and its length, running the way the model's helix turns going down (to the right
// for anticlockwise seen from above, wrapped printed side out), and a hole of the conductor's
// size for each horizontal where each line starts and ends; for both hands and two designs.
TEST(TemplateE2eTest, TheWrapStripsLinesAreTheUnrolledHalfTurnHelixAndItsHoles) {
    const struct {
        const char* name;
        std::vector<std::string> design;
        const char* sense;
    } designs[] = {
        {"sample, rhcp", {}, "rhcp"},
        {"sample, lhcp", {}, "lhcp"},
        {"flat, 435 MHz", {"--frequency", "435", "--aspect", "0.5", "--deviation", "8"}, "rhcp"},
    };
    const double tubeMm = 10.0;  // the sample's
    for (const auto& item : designs) {
        SCOPED_TRACE(item.name);
        const Outcome sheet =
            RunProgram(Words(Words({LOOPCALC_BINARY, "sheet"}, kSample), item.design));
        ASSERT_EQ(sheet.exitStatus, 0) << sheet.errors;
        const std::vector<SheetLine> diameters = SheetLines(sheet.output, " Diameter  ");
        const std::vector<SheetLine> heights = SheetLines(sheet.output, " Height");
        ASSERT_EQ(diameters.size(), 2U);
        ASSERT_EQ(heights.size(), 2U);
        const std::vector<std::string> sensed = Words(item.design, {"--sense", item.sense});
        const std::string deck = DeckOf(sensed);
        Folder folder;
        const fs::path pdf = folder.path() / "pack.pdf";
        const Outcome made = MakePack(pdf, Words(sensed, {"--wrap", "--paper", "full"}));
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const std::vector<PageImage> pages = RenderPages(pdf, 150.0, folder.path());
        const char* names[] = {"Small loop", "Large loop"};
        for (std::size_t loop = 0; loop < 2; ++loop) {
            SCOPED_TRACE(names[loop]);
            int found = -1;
            std::string text;
            for (std::size_t index = 0; index < pages.size() && found < 0; ++index) {
                text = PageText(pdf, static_cast<int>(index) + 1);
                if (text.find(std::string(names[loop]) + " wrap strip, 1:1") != std::string::npos) {
                    found = static_cast<int>(index);
                }
            }
            ASSERT_GE(found, 0);
            const PageImage& page = pages[static_cast<std::size_t>(found)];
            const double circumference = M_PI * (std::stod(diameters[loop].millimetres) - tubeMm);
            const double height = std::stod(heights[loop].millimetres);
            // Going down from its top end the model's helix turns anticlockwise seen from above
            // (to the right across the strip) or clockwise.
            const std::vector<twist::Point3> helix = twist::DeckWire(deck, loop == 0 ? 3 : 8);
            ASSERT_GE(helix.size(), 3U);
            const double sense =
                helix[0].x * helix[1].y - helix[0].y * helix[1].x > 0.0 ? 1.0 : -1.0;
            const std::vector<Point> red = RedPoints(page);
            ASSERT_GT(red.size(), 1000U);
            double upper = 1e300;
            double lower = -1e300;
            for (const Point& point : red) {
                upper = std::min(upper, point.y);
                lower = std::max(lower, point.y);
            }
            // The red reaches half its width's rise past the horizontals' centres.
            const double rise = std::atan2(height, circumference / 2.0);  // from across
            const double halfRise = 0.25 * std::cos(rise);
            upper += halfRise;
            lower -= halfRise;
            EXPECT_NEAR(lower - upper, height, 0.5);
            // The strip's left edge, its join line and the overlap's edge.
            const std::vector<double> edges = strip::LongVerticalLines(page, upper, lower);
            ASSERT_EQ(edges.size(), 3U);
            const double left = edges[0];
            EXPECT_NEAR(edges[1] - left, circumference, 0.5);
            EXPECT_GE(edges[2] - edges[1], 10.0);
            EXPECT_NE(text.find("glue under the join line"), std::string::npos) << text;
            // Every red point lies on one of two lines a half turn apart, each running down
            // across half the circumference over the loop's height, round the strip.
            const double slope = sense * circumference / 2.0 / height;  // across per down
            const auto startOf = [&](const Point& point) {
                const double start =
                    std::fmod(point.x - left - slope * (point.y - upper), circumference);
                return start < 0.0 ? start + circumference : start;
            };
            // Each point's start, from the first point's, put to the nearer of two places half
            // the circumference apart: the two lines' starts, each the mean of its points'.
            const double first = startOf(red.front());
            const auto fromFirst = [&](const Point& point) {
                return std::fmod(startOf(point) - first + 1.25 * circumference, circumference) -
                       circumference / 4.0;
            };
            std::vector<std::vector<Point>> lines(2);
            double means[2] = {0.0, 0.0};
            for (const Point& point : red) {
                const double from = fromFirst(point);
                const std::size_t which = from < circumference / 4.0 ? 0 : 1;
                lines[which].push_back(point);
                means[which] += from - static_cast<double>(which) * circumference / 2.0;
            }
            for (std::size_t which = 0; which < 2; ++which) {
                ASSERT_GT(lines[which].size(), 500U);
                means[which] /= static_cast<double>(lines[which].size());
                for (const Point& point : lines[which]) {
                    const double from =
                        fromFirst(point) - static_cast<double>(which) * circumference / 2.0;
                    // Square to the line.
                    ASSERT_LT(std::abs(from - means[which]) * std::sin(rise), 0.45)
                        << point.x << ", " << point.y;
                }
            }
            // Half a turn apart round the pipe.
            EXPECT_NEAR(means[1], means[0], 0.3);
            for (std::size_t which = 0; which < 2; ++which) {
                const std::vector<Point>& line = lines[which];
                // Its angle and length, fitted: across (unrolled round the strip) against down.
                const double start =
                    std::fmod(first + means[which] +
                                  static_cast<double>(which) * circumference / 2.0 + circumference,
                              circumference);
                double sy = 0.0;
                double sx = 0.0;
                double syy = 0.0;
                double sxy = 0.0;
                std::vector<bool> band(static_cast<std::size_t>(height / 10.0) + 1, false);
                for (const Point& point : line) {
                    const double expected = left + start + slope * (point.y - upper);
                    const double x =
                        point.x + circumference * std::round((expected - point.x) / circumference);
                    sy += point.y;
                    sx += x;
                    syy += point.y * point.y;
                    sxy += point.y * x;
                    band[std::min(band.size() - 1, static_cast<std::size_t>(std::max(
                                                       0.0, (point.y - upper) / 10.0)))] = true;
                }
                const double n = static_cast<double>(line.size());
                const double fitted = (n * sxy - sx * sy) / (n * syy - sy * sy);
                EXPECT_NEAR(std::atan2(1.0, std::abs(fitted)) * 180.0 / M_PI, rise * 180.0 / M_PI,
                            0.1);
                EXPECT_NEAR((lower - upper) * std::hypot(1.0, fitted),
                            std::hypot(height, circumference / 2.0), 1.0);
                EXPECT_TRUE(std::all_of(band.begin(), band.end(), [](bool drawn) { return drawn; }))
                    << "a gap in the line";
                // The holes for the horizontals where it starts and ends, on the strip, each a
                // circle of the conductor's size.
                const double top = left + start;
                const double bottom =
                    left + std::fmod(start + slope * height + 2.0 * circumference, circumference);
                for (const auto& [x, y] : {std::pair{top, upper}, std::pair{bottom, lower}}) {
                    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
                    EXPECT_GT(x, left);
                    EXPECT_LT(x, edges[1]);
                    int ring = 0;
                    for (int step = 0; step < 12; ++step) {
                        const double angle = step * M_PI / 6.0;
                        ring += DarkNear(page, x + tubeMm / 2.0 * std::cos(angle),
                                         y + tubeMm / 2.0 * std::sin(angle), 0.4)
                                    ? 1
                                    : 0;
                    }
                    EXPECT_GE(ring, 10);
                }
            }
            char length[64];
            std::snprintf(length, sizeof length, "%.1f mm along each line",
                          std::hypot(height, circumference / 2.0));
            EXPECT_NE(text.find(length), std::string::npos) << length << "\n" << text;
            EXPECT_NE(text.find(std::string("each helix runs to the ") +
                                (sense > 0.0 ? "right" : "left") + " across the strip"),
                      std::string::npos)
                << text;
        }
    }
}

// The strip's seam falls half-way between two holes: its edges stand an eighth of the
// circumference from the nearest drilling line. On tiles, the alignment marks keep off the
// drilling lines (a mast of 85.3 mm puts one where a mark would stand).
TEST(TemplateE2eTest, TheMastStripsSeamAndMarksKeepOffItsHoles) {
    Folder folder;
    const fs::path pdf = folder.path() / "pack.pdf";
    const std::vector<std::string> big = {"--tube", "22", "--frequency", "50.2"};
    const Outcome whole = MakePack(pdf, Words(big, {"--mast", "85.3", "--paper", "full"}));
    ASSERT_EQ(whole.exitStatus, 0) << whole.errors;
    const std::vector<PageImage> pages = RenderPages(pdf, 100.0, folder.path());
    ASSERT_EQ(pages.size(), 5U);
    const PageImage& page = pages[4];
    const std::vector<double> lines = strip::LongVerticalLines(page, 60.0, 400.0);
    ASSERT_EQ(lines.size(), 6U);  // two edges, four drilling lines
    const double circumference = M_PI * 85.3;
    EXPECT_NEAR(lines[5] - lines[0], circumference, 0.5);
    EXPECT_NEAR(lines[1] - lines[0], circumference / 8.0, 0.5);
    EXPECT_NEAR(lines[5] - lines[4], circumference / 8.0, 0.5);
    for (std::size_t quarter = 1; quarter < 4; ++quarter) {
        EXPECT_NEAR(lines[quarter + 1] - lines[quarter], circumference / 4.0, 0.5);
    }

    const Outcome tiled = MakePack(pdf, Words(big, {"--mast", "85.3", "--paper", "a4"}));
    ASSERT_EQ(tiled.exitStatus, 0) << tiled.errors;
    const std::vector<PageImage> tiles = RenderPages(pdf, 60.0, folder.path());
    // The pages' texts at once, a form feed after each.
    const Outcome texts = RunProgram({"pdftotext", pdf.string(), "-"});
    ASSERT_EQ(texts.exitStatus, 0) << texts.errors;
    std::vector<std::string> pageTexts(1);
    for (const char c : texts.output) {
        if (c == '\f') {
            pageTexts.emplace_back();
        } else {
            pageTexts.back() += c;
        }
    }
    ASSERT_GE(pageTexts.size(), tiles.size());
    int stripTiles = 0;
    for (std::size_t index = 0; index < tiles.size(); ++index) {
        if (pageTexts[index].find("Mast drilling strip, tile") == std::string::npos) {
            continue;
        }
        ++stripTiles;
        SCOPED_TRACE("page " + std::to_string(index + 1));
        const PageImage& tile = tiles[index];
        const double bottom = tile.HeightMm() - kMarginMm - kFooterMm;
        for (const double line : strip::LongVerticalLines(tile, kMarginMm + 1.0, bottom - 1.0)) {
            if (line < kMarginMm + 1.0 || line > tile.WidthMm() - kMarginMm - 1.0) {
                continue;  // the trim lines
            }
            for (int y = 0; y < tile.height; ++y) {
                for (int x = 0; x < tile.width; ++x) {
                    const std::uint8_t* p = tile.At(x, y);
                    const bool green = p[1] > p[0] + 20 && p[1] > p[2] + 20;
                    const double my = tile.Mm(y + 0.5);
                    if (green && std::abs(tile.Mm(x + 0.5) - line) < 1.0 && my > kMarginMm + 1.0 &&
                        my < bottom - 1.0) {
                        ADD_FAILURE()
                            << "a mark on the line at " << line << " mm, " << my << " mm down";
                        y = tile.height;
                        break;
                    }
                }
            }
        }
    }
    EXPECT_GT(stripTiles, 2);
}

// The mast strip's row labels stand apart, whether they run along the strip beside rows far
// apart (the 22 mm aerial at 50.2 MHz) or across it where the rows stand close (the flat
// 435 MHz aerial, its bottom tubes 11 mm apart): no two words' boxes on the page meet, and
// each row's figure reads whole.
TEST(TemplateE2eTest, TheMastStripsLabelsStandApart) {
    const struct {
        const char* name;
        std::vector<std::string> options;
    } cases[] = {
        {"22 mm at 50.2 MHz", {"--tube", "22", "--frequency", "50.2", "--mast", "50"}},
        {"flat, 435 MHz",
         {"--frequency", "435", "--aspect", "0.5", "--deviation", "8", "--mast", "20"}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        Folder folder;
        const fs::path pdf = folder.path() / "pack.pdf";
        const Outcome made = MakePack(pdf, Words(item.options, {"--paper", "full"}));
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const int strip = PageCount(pdf);  // the last page
        const Outcome boxes = RunProgram({"pdftotext", "-bbox", "-f", std::to_string(strip), "-l",
                                          std::to_string(strip), pdf.string(), "-"});
        ASSERT_EQ(boxes.exitStatus, 0) << boxes.errors;
        const std::regex word(
            R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
        std::vector<std::array<double, 4>> found;
        std::vector<std::string> texts;
        std::istringstream lines(boxes.output);
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (std::regex_search(line, match, word)) {
                found.push_back({std::stod(match[1]), std::stod(match[2]), std::stod(match[3]),
                                 std::stod(match[4])});
                texts.push_back(match[5]);
            }
        }
        ASSERT_GT(found.size(), 20U);
        for (std::size_t one = 0; one < found.size(); ++one) {
            for (std::size_t other = one + 1; other < found.size(); ++other) {
                const auto& a = found[one];
                const auto& b = found[other];
                EXPECT_FALSE(a[0] < b[2] - 0.2 && b[0] < a[2] - 0.2 && a[1] < b[3] - 0.2 &&
                             b[1] < a[3] - 0.2)
                    << "\"" << texts[one] << "\" meets \"" << texts[other] << "\"";
            }
        }
        const std::string text = PageText(pdf, strip);
        EXPECT_NE(text.find("small loop bottom tube: "), std::string::npos) << text;
        EXPECT_NE(text.find("large loop bottom tube: "), std::string::npos) << text;
        EXPECT_NE(text.find(" below"), std::string::npos) << text;
    }
}

// A strip that takes fewer tiles along the paper is turned a quarter turn: a 60 mm mast's
// strip for the 22 mm aerial at 50.2 MHz, too wide for a portrait sheet, goes on 9 tiles in
// a row rather than 11 in a column. On every tile its edges and drilling lines run across, an
// eighth and a quarter of the circumference apart, and the alignment marks keep off them.
TEST(TemplateE2eTest, AStripTurnedAlongThePaperKeepsItsLinesAndMarks) {
    Folder folder;
    const fs::path pdf = folder.path() / "pack.pdf";
    const Outcome made =
        MakePack(pdf, {"--tube", "22", "--frequency", "50.2", "--mast", "60", "--paper", "a4"});
    ASSERT_EQ(made.exitStatus, 0) << made.errors;
    EXPECT_NE(PageText(pdf, 1).find("Mast drilling strip, 9 tiles of a 9 x 1 grid"),
              std::string::npos)
        << PageText(pdf, 1);
    const std::vector<PageImage> pages = RenderPages(pdf, 60.0, folder.path());
    const double circumference = M_PI * 60.0;
    int stripTiles = 0;
    for (std::size_t index = 0; index < pages.size(); ++index) {
        if (PageText(pdf, static_cast<int>(index) + 1).find("Mast drilling strip, tile") ==
            std::string::npos) {
            continue;
        }
        ++stripTiles;
        SCOPED_TRACE("page " + std::to_string(index + 1));
        const PageImage& tile = pages[index];
        const double bottom = tile.HeightMm() - kMarginMm - kFooterMm;
        std::vector<double> lines;
        for (const double line :
             strip::LongHorizontalLines(tile, kMarginMm + 1.0, tile.WidthMm() - kMarginMm - 1.0)) {
            if (line > kMarginMm + 1.0 && line < bottom - 1.0) {  // not the trim lines
                lines.push_back(line);
            }
        }
        ASSERT_EQ(lines.size(), 6U);  // two edges, four drilling lines
        EXPECT_NEAR(lines[1] - lines[0], circumference / 8.0, 0.8);
        EXPECT_NEAR(lines[5] - lines[4], circumference / 8.0, 0.8);
        for (std::size_t quarter = 1; quarter < 4; ++quarter) {
            EXPECT_NEAR(lines[quarter + 1] - lines[quarter], circumference / 4.0, 0.8);
        }
        for (int y = 0; y < tile.height; ++y) {
            for (int x = 0; x < tile.width; ++x) {
                const std::uint8_t* p = tile.At(x, y);
                const bool green = p[1] > p[0] + 20 && p[1] > p[2] + 20;
                const double mx = tile.Mm(x + 0.5);
                const double my = tile.Mm(y + 0.5);
                const bool onALine = std::any_of(lines.begin(), lines.end(), [&](double line) {
                    return std::abs(my - line) < 1.0;
                });
                if (green && onALine && mx > kMarginMm + 1.0 &&
                    mx < tile.WidthMm() - kMarginMm - 1.0) {
                    ADD_FAILURE() << "a mark on a line at " << mx << " mm across, " << my
                                  << " mm down";
                    y = tile.height;
                    break;
                }
            }
        }
    }
    EXPECT_EQ(stripTiles, 9);
}

// Every tile carries its assembly map in the footer, every word under the drawing is at least
// 6 pt (DejaVu Sans's box is 1.16 times its size), and nothing is printed in the 10 mm margin.
TEST(TemplateE2eTest, EveryTilesFooterAndMapAreReadableAndInsideTheMargin) {
    const struct {
        const char* name;
        std::vector<std::string> options;
    } cases[] = {
        {"sample, A4", {"--mast", "40", "--paper", "a4"}},
        {"22 mm at 50.2 MHz", {"--tube", "22", "--frequency", "50.2", "--paper", "a4"}},
        {"tall, 29 MHz",
         {"--tube", "22", "--frequency", "29", "--aspect", "3", "--paper", "letter"}},
    };
    const double margin = kMarginMm * 72.0 / 25.4;
    const double footer = kFooterMm * 72.0 / 25.4;
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        Folder folder;
        const fs::path pdf = folder.path() / "pack.pdf";
        const Outcome made = MakePack(pdf, item.options);
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const Outcome boxes = RunProgram({"pdftotext", "-bbox", pdf.string(), "-"});
        ASSERT_EQ(boxes.exitStatus, 0) << boxes.errors;
        const std::regex page(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
        const std::regex word(
            R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
        std::istringstream lines(boxes.output);
        double height = 0.0;
        std::string footerText;
        int tiles = 0;
        const auto endPage = [&] {
            if (footerText.find(", tile ") != std::string::npos) {
                ++tiles;
                EXPECT_NE(footerText.find("assembly map"), std::string::npos) << footerText;
            }
            footerText.clear();
        };
        for (std::string line; std::getline(lines, line);) {
            std::smatch found;
            if (std::regex_search(line, found, page)) {
                endPage();
                height = std::stod(found[2]);
            } else if (std::regex_search(line, found, word)) {
                const double yMin = std::stod(found[2]);
                const double yMax = std::stod(found[4]);
                if (yMin < height - margin - footer) {
                    continue;  // the drawing's own text
                }
                footerText += found[5].str() + " ";
                EXPECT_GE((yMax - yMin) / 1.16, 6.0 - 1e-6) << found[5];
            }
        }
        endPage();
        EXPECT_GT(tiles, 3);
        // Nothing printed in the margin of any page.
        for (const PageImage& image : RenderPages(pdf, 30.0, folder.path())) {
            int inMargin = 0;
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    const double edge =
                        std::min({image.Mm(x + 1.0), image.Mm(y + 1.0),
                                  image.WidthMm() - image.Mm(x), image.HeightMm() - image.Mm(y)});
                    const std::uint8_t* p = image.At(x, y);
                    if (edge < kMarginMm - 0.5 && (p[0] < 250 || p[1] < 250 || p[2] < 250)) {
                        ++inMargin;
                    }
                }
            }
            EXPECT_EQ(inMargin, 0);
        }
    }
}

// On every bend tile the green alignment marks keep off the drawing: no word of its text and
// no red of the tube within a mark's reach (the trim lines along the area's edges aside).
TEST(TemplateE2eTest, AlignmentMarksKeepOffTheTextAndTheTube) {
    const struct {
        const char* name;
        std::vector<std::string> options;
    } cases[] = {
        {"sample, A4", {"--mast", "40", "--paper", "a4"}},
        {"22 mm at 50.2 MHz", {"--tube", "22", "--frequency", "50.2", "--paper", "a4"}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        Folder folder;
        const fs::path pdf = folder.path() / "pack.pdf";
        const Outcome made = MakePack(pdf, item.options);
        ASSERT_EQ(made.exitStatus, 0) << made.errors;
        const std::vector<PageImage> pages = RenderPages(pdf, 50.0, folder.path());
        const Outcome boxes = RunProgram({"pdftotext", "-bbox", pdf.string(), "-"});
        ASSERT_EQ(boxes.exitStatus, 0) << boxes.errors;
        // Each page's words, in mm.
        std::vector<std::vector<std::array<double, 4>>> words;
        const std::regex page(R"re(<page width=)re");
        const std::regex word(
            R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">)re");
        std::istringstream lines(boxes.output);
        for (std::string line; std::getline(lines, line);) {
            std::smatch found;
            if (std::regex_search(line, page)) {
                words.emplace_back();
            } else if (std::regex_search(line, found, word) && !words.empty()) {
                const double mm = 25.4 / 72.0;
                words.back().push_back({std::stod(found[1]) * mm, std::stod(found[2]) * mm,
                                        std::stod(found[3]) * mm, std::stod(found[4]) * mm});
            }
        }
        ASSERT_EQ(words.size(), pages.size());
        int marks = 0;
        for (std::size_t index = 2; index < pages.size(); ++index) {
            if (PageText(pdf, static_cast<int>(index) + 1).find(" bend, tile ") ==
                std::string::npos) {
                continue;
            }
            SCOPED_TRACE("page " + std::to_string(index + 1));
            const PageImage& image = pages[index];
            const double areaRight = image.WidthMm() - kMarginMm;
            const double areaBottom = image.HeightMm() - kMarginMm - kFooterMm;
            std::vector<Point> green;
            std::vector<Point> red;
            for (int y = 0; y < image.height; ++y) {
                for (int x = 0; x < image.width; ++x) {
                    const std::uint8_t* p = image.At(x, y);
                    const double mx = image.Mm(x + 0.5);
                    const double my = image.Mm(y + 0.5);
                    const bool onTrim =
                        std::abs(mx - kMarginMm) < 1.0 || std::abs(mx - areaRight) < 1.0 ||
                        std::abs(my - kMarginMm) < 1.0 || std::abs(my - areaBottom) < 1.0;
                    if (p[1] > p[0] + 20 && p[1] > p[2] + 20 && !onTrim) {
                        green.push_back({mx, my});
                    } else if (image.IsRed(x, y)) {
                        red.push_back({mx, my});
                    }
                }
            }
            for (const Point& g : green) {
                for (const Point& r : red) {
                    ASSERT_GT(std::hypot(g.x - r.x, g.y - r.y), 0.5)
                        << "a mark on the tube at " << g.x << ", " << g.y;
                }
                for (const auto& box : words[index]) {
                    ASSERT_FALSE(g.x > box[0] - 0.3 && g.x < box[2] + 0.3 && g.y > box[1] - 0.3 &&
                                 g.y < box[3] + 0.3)
                        << "a mark on a word at " << g.x << ", " << g.y;
                }
            }
            marks += green.empty() ? 0 : 1;
        }
        EXPECT_GT(marks, 0);
    }
}

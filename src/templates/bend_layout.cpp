#include "templates/bend_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace loopcalc {
namespace {

// Round the tube: the marks reach this far inside it, the elbow labels at its ends this far
// outside, the ticks and their numbers along it this far (a number's text ends less than
// 13 mm out); the labels at the ends stand out this far beyond their mark.
constexpr double kPi = std::numbers::pi;
constexpr double kInsideMm = 10.0;
constexpr double kOutsideMm = 18.0;
constexpr double kTicksOutsideMm = 13.0;
constexpr double kEndLabelMm = 12.0;
constexpr double kClearanceMm = 6.0;  // between the blocks inside and the lines
constexpr double kGapMm = 4.0;
constexpr double kSideTitleMm = 3.0;     // the side view's room above its curve
constexpr double kSideWordsMm = 10.0;    // its words under its line
constexpr double kSideArcWordsMm = 4.0;  // and their line on the corner arcs
constexpr double kSideWordsWidthMm = 150.0;
constexpr double kStubWordsWidthMm = 95.0;
constexpr double kCentreMarkMm = 8.0;
constexpr double kArcWordsMm = 42.0;  // a corner arc's cross and the words beside it

// The room of the side view's words under its line.
double SideWordsMm(const BendTemplate& bend) {
    return kSideWordsMm + (bend.cornerArcs.empty() ? 0.0 : kSideArcWordsMm);
}

bool Same(const ContentBox& one, const ContentBox& other) {
    return std::abs(one.left - other.left) < 1e-6 && std::abs(one.top - other.top) < 1e-6 &&
           std::abs(one.right - other.right) < 1e-6 && std::abs(one.bottom - other.bottom) < 1e-6;
}

bool Overlap(const ContentBox& one, const ContentBox& other) {
    return one.left < other.right && other.left < one.right && one.top < other.bottom &&
           other.top < one.bottom;
}

// The point of the tube `along` its length, and the direction it runs there.
void Interpolated(const std::vector<BendPoint>& tube, double along, BendPoint& at,
                  double& directionAcross, double& directionDown) {
    std::size_t next = 1;
    while (next + 1 < tube.size() && tube[next].alongMm < along) {
        ++next;
    }
    const BendPoint& p = tube[next - 1];
    const BendPoint& q = tube[next];
    const double span = q.alongMm - p.alongMm;
    const double part = span > 0.0 ? (along - p.alongMm) / span : 0.0;
    at.alongMm = along;
    at.acrossMm = p.acrossMm + part * (q.acrossMm - p.acrossMm);
    at.downMm = p.downMm + part * (q.downMm - p.downMm);
    at.liftMm = p.liftMm + part * (q.liftMm - p.liftMm);
    const double length = std::hypot(q.acrossMm - p.acrossMm, q.downMm - p.downMm);
    directionAcross = length > 0.0 ? (q.acrossMm - p.acrossMm) / length : 1.0;
    directionDown = length > 0.0 ? (q.downMm - p.downMm) / length : 0.0;
}

// Whether a box, in the tube's own frame (across and down from its middle), keeps clear of
// the lines of the tube and of the sheet's rule, and of the boxes already placed.
bool Free(const ContentBox& box, const std::vector<std::vector<BendPoint>>& lines,
          const std::vector<ContentBox>& placed) {
    for (const ContentBox& other : placed) {
        if (Overlap(box, other)) {
            return false;
        }
    }
    for (const std::vector<BendPoint>& line : lines) {
        for (const BendPoint& point : line) {
            const bool end = &point == &line.front() || &point == &line.back();
            const double reach = end ? kInsideMm + kClearanceMm + kEndLabelMm : kClearanceMm;
            if (point.acrossMm > box.left - reach && point.acrossMm < box.right + reach &&
                point.downMm > box.top - reach && point.downMm < box.bottom + reach) {
                return false;
            }
        }
    }
    // Inside the tube's span the box must lie below the tube (inside the bend).
    for (const std::vector<BendPoint>& line : lines) {
        for (const BendPoint& point : line) {
            if (point.acrossMm > box.left && point.acrossMm < box.right && point.downMm > box.top) {
                return false;
            }
        }
    }
    return true;
}

// The highest place, `fromDown` or lower, where a box `width` wide centred across and
// `height` high is free.
double HighestFree(double width, double height, double fromDown,
                   const std::vector<std::vector<BendPoint>>& lines,
                   const std::vector<ContentBox>& placed) {
    for (double top = fromDown;; top += 1.0) {
        if (Free({-width / 2.0, top, width / 2.0, top + height}, lines, placed)) {
            return top;
        }
    }
}

// The side view's curve, every 5 mm or so, with its words under the line near the middle and
// the end's lift beside its far end.
std::vector<ContentBox> SideViewContent(const BendLayout& layout, const BendTemplate& bend) {
    double middle = 0.0;
    double level = 0.0;
    SideViewPlace(layout, bend, middle, level);
    const double sign = bend.rightEndRises ? 1.0 : -1.0;
    std::vector<ContentBox> boxes;
    double lift = 0.0;
    double reach = 0.0;
    double last = -1e300;
    for (const BendPoint& point : bend.tube) {
        if (point.acrossMm * sign < 0.0 || std::abs(point.acrossMm - last) < 5.0) {
            continue;
        }
        last = point.acrossMm;
        lift = std::max(lift, std::abs(point.liftMm));
        const double x = middle + std::abs(point.acrossMm) * sign;
        const double y = level - std::abs(point.liftMm);
        const bool words = std::abs(point.acrossMm) < kSideWordsWidthMm;
        boxes.push_back({x - 3.0, y - 3.0, x + 3.0, words ? level + SideWordsMm(bend) : y + 3.0});
    }
    for (const BendPoint& point : bend.tube) {
        reach = std::max(reach, std::abs(point.acrossMm));
    }
    // The tube's end lift and its words, towards the middle from the rising end.
    const double far = middle + sign * reach;
    boxes.push_back({std::min(far, far - sign * 45.0), level - lift - 1.0,
                     std::max(far, far - sign * 45.0), level - lift + 6.0});
    // The corner arcs, the crosses at their ends and the words beside them.
    for (const std::vector<BendPoint>& arc : bend.cornerArcs) {
        for (const BendPoint& point : arc) {
            double x = 0.0;
            double y = 0.0;
            OnSideView(layout, bend, point, x, y);
            const bool end = &point == &arc.front() || &point == &arc.back();
            const double words = end ? kArcWordsMm : 3.0;
            boxes.push_back({bend.rightEndRises ? x - 3.0 : x - words, y - 5.0,
                             bend.rightEndRises ? x + words : x + 3.0, y + 5.0});
        }
    }
    return boxes;
}

}  // namespace

void SideViewExtent(const BendTemplate& bend, double& reachMm, double& liftMm) {
    reachMm = 0.0;
    liftMm = 0.0;
    std::vector<const std::vector<BendPoint>*> lines = {&bend.tube};
    for (const std::vector<BendPoint>& arc : bend.cornerArcs) {
        lines.push_back(&arc);
    }
    for (const std::vector<BendPoint>* line : lines) {
        for (const BendPoint& point : *line) {
            reachMm = std::max(reachMm, std::abs(point.acrossMm));
            liftMm = std::max(liftMm, std::abs(point.liftMm));
        }
    }
}

void OnSideView(const BendLayout& layout, const BendTemplate& bend, const BendPoint& point,
                double& x, double& y) {
    double middle = 0.0;
    double level = 0.0;
    SideViewPlace(layout, bend, middle, level);
    x = middle + std::abs(point.acrossMm) * (bend.rightEndRises ? 1.0 : -1.0);
    y = level - std::abs(point.liftMm);
}

void SideViewPlace(const BendLayout& layout, const BendTemplate& bend, double& middleX,
                   double& levelY) {
    double reach = 0.0;
    double lift = 0.0;
    SideViewExtent(bend, reach, lift);
    levelY = layout.sideTop + kSideTitleMm + lift;
    middleX =
        bend.rightEndRises ? layout.sideLeft + kGapMm : layout.sideLeft + layout.sideWidth - kGapMm;
}

std::vector<ContentBox> AllContent(const BendLayout& layout) {
    std::vector<ContentBox> all = layout.content;
    all.insert(all.end(), layout.sideContent.begin(), layout.sideContent.end());
    return all;
}

std::vector<BendPoint> SheetRuleArc(const BendTemplate& bend, double stepMm) {
    const double r = bend.formedRadiusMm;
    // As far as the tube reaches down, so that the rule takes no paper of its own.
    double deepest = 0.0;
    for (const BendPoint& point : bend.tube) {
        deepest = std::max(deepest, point.downMm);
    }
    const double deepestAngle = deepest >= 2.0 * r ? kPi : std::acos(1.0 - deepest / r);
    const double half = std::min(bend.helixLengthMm / r / 2.0, deepestAngle);
    const int pieces = std::max(2, static_cast<int>(std::ceil(2.0 * half * r / stepMm)));
    std::vector<BendPoint> arc;
    for (int piece = 0; piece <= pieces; ++piece) {
        const double angle = -half + 2.0 * half * piece / pieces;
        arc.push_back({r * (angle + half), r * std::sin(angle), r * (1.0 - std::cos(angle)), 0.0});
    }
    return arc;
}

void BendLayout::Beside(const std::vector<BendPoint>& tube, double alongMm, double outMm, double& x,
                        double& y) const {
    BendPoint at;
    double across = 0.0;
    double down = 0.0;
    Interpolated(tube, alongMm, at, across, down);
    At(at, x, y);
    // Square to the tube, away from the centre: (down, -across) turns the direction it runs
    // (left to right) a quarter turn towards the top of the page.
    x += outMm * down;
    y -= outMm * across;
}

BendLayout LayOutBend(const BendTemplate& bend) {
    BendLayout layout;
    const std::vector<BendPoint>& tube = bend.tube;
    std::vector<std::vector<BendPoint>> lines = {tube, SheetRuleArc(bend, 5.0)};
    lines.insert(lines.end(), bend.cornerArcs.begin(), bend.cornerArcs.end());
    // First in the tube's own frame, its middle at 0, 0; then moved so that the drawing
    // starts at 0, 0.
    std::vector<ContentBox> placed;
    // The stub towards the bend's centre and its words, under the middle.
    placed.push_back({-2.0, 0.0, kStubWordsWidthMm, kRadiusStubMm + 8.0});
    const double rho = bend.curvatureRadiusMm;
    // The bend's centre, where it may fall on the drawing, kept clear for its mark.
    double deepest = 0.0;
    for (const BendPoint& point : tube) {
        deepest = std::max(deepest, point.downMm);
    }
    const ContentBox centre{-kCentreMarkMm, rho - kCentreMarkMm, kStubWordsWidthMm,
                            rho + kCentreMarkMm};
    const bool reserved = rho < deepest + kOutsideMm;
    if (reserved) {
        placed.push_back(centre);
    }
    // The side view of the rising half, as wide as the tube reaches across and as high as
    // its end lift, with its words; then the two columns of notes.
    double reach = 0.0;
    double lift = 0.0;
    SideViewExtent(bend, reach, lift);
    // With corner arcs, room beyond the rising end for the words at their crosses.
    layout.sideWidth = reach + 2.0 * kGapMm + (bend.cornerArcs.empty() ? 0.0 : kArcWordsMm);
    layout.sideHeight = kSideTitleMm + lift + SideWordsMm(bend);
    layout.sideTop =
        HighestFree(layout.sideWidth, layout.sideHeight, kRadiusStubMm + 10.0, lines, placed);
    layout.sideLeft = -layout.sideWidth / 2.0;
    placed.push_back({layout.sideLeft, layout.sideTop, layout.sideLeft + layout.sideWidth,
                      layout.sideTop + layout.sideHeight});
    const double notesWidth = 2.0 * kBendNotesWidthMm + kBendNotesGapMm;
    layout.notesTop = HighestFree(notesWidth, kBendNotesHeightMm,
                                  layout.sideTop + layout.sideHeight + kGapMm, lines, placed);
    layout.notesLeft = -notesWidth / 2.0;
    layout.secondNotesLeft = layout.notesLeft + kBendNotesWidthMm + kBendNotesGapMm;
    layout.secondNotesTop = layout.notesTop;
    placed.push_back({layout.notesLeft, layout.notesTop, layout.notesLeft + kBendNotesWidthMm,
                      layout.notesTop + kBendNotesHeightMm});
    placed.push_back({layout.secondNotesLeft, layout.notesTop,
                      layout.secondNotesLeft + kBendNotesWidthMm,
                      layout.notesTop + kBendNotesHeightMm});

    // The tube's band across, every 5 mm along it: the line, and the ticks and their numbers
    // outside it, with the room of a small text round them; at the ends, the marks inside
    // and the labels beyond.
    std::vector<ContentBox> content = placed;
    const double length = tube.back().alongMm;
    const int pieces = std::max(1, static_cast<int>(std::ceil(length / 5.0)));
    for (int piece = 0; piece <= pieces; ++piece) {
        const double along = length * piece / pieces;
        const bool end = piece == 0 || piece == pieces;
        double x0 = 0.0;
        double y0 = 0.0;
        double x1 = 0.0;
        double y1 = 0.0;
        layout.Beside(tube, along, -(end ? kInsideMm : 0.5), x0, y0);
        layout.Beside(tube, along, end ? kOutsideMm : kTicksOutsideMm, x1, y1);
        const double room = end ? 3.0 : 1.0;
        content.push_back({std::min(x0, x1) - room, std::min(y0, y1) - room,
                           std::max(x0, x1) + room, std::max(y0, y1) + room});
        if (end) {
            content.push_back({x1 - kEndLabelMm, y1 - 4.0, x1 + kEndLabelMm, y1 + 4.0});
        }
    }
    // The corner arcs with their marks and words; not the sheet's rule, a construction line
    // drawn only where the tube's tiles show it.
    for (std::size_t line = 2; line < lines.size(); ++line) {
        for (const BendPoint& point : lines[line]) {
            content.push_back({point.acrossMm - 6.0, point.downMm - 6.0, point.acrossMm + 30.0,
                               point.downMm + 6.0});
        }
    }
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    for (const ContentBox& box : content) {
        left = std::min(left, box.left);
        top = std::min(top, box.top);
        right = std::max(right, box.right);
        bottom = std::max(bottom, box.bottom);
    }
    // The bend's centre is marked where it lies on the drawing, clear of the blocks.
    layout.centreInside =
        rho + kCentreMarkMm < bottom &&
        (reserved || std::none_of(placed.begin() + 1, placed.end(),
                                  [&](const ContentBox& box) { return Overlap(box, centre); }));
    if (layout.centreInside) {
        content.push_back(centre);
    }
    layout.middleX = -left;
    layout.middleY = -top;
    layout.width = right - left;
    layout.height = bottom - top;
    layout.centreY = layout.middleY + rho;
    layout.notesLeft += layout.middleX;
    layout.secondNotesLeft += layout.middleX;
    layout.notesTop += layout.middleY;
    layout.secondNotesTop += layout.middleY;
    layout.sideLeft += layout.middleX;
    layout.sideTop += layout.middleY;
    for (ContentBox& box : content) {
        box.left += layout.middleX;
        box.right += layout.middleX;
        box.top += layout.middleY;
        box.bottom += layout.middleY;
    }
    for (ContentBox box : placed) {
        box.left += layout.middleX;
        box.right += layout.middleX;
        box.top += layout.middleY;
        box.bottom += layout.middleY;
        layout.blocks.push_back(box);
    }
    const ContentBox side{layout.sideLeft, layout.sideTop, layout.sideLeft + layout.sideWidth,
                          layout.sideTop + layout.sideHeight};
    content.erase(std::remove_if(content.begin(), content.end(),
                                 [&](const ContentBox& box) { return Same(box, side); }),
                  content.end());
    layout.content = std::move(content);
    layout.sideContent = SideViewContent(layout, bend);
    return layout;
}

}  // namespace loopcalc

namespace loopcalc {

bool KeepNotesOnOneTile(BendLayout& layout, const BendTemplate& bend,
                        const std::vector<ContentBox>& tiles) {
    std::vector<std::vector<BendPoint>> lines = {bend.tube, SheetRuleArc(bend, 5.0)};
    lines.insert(lines.end(), bend.cornerArcs.begin(), bend.cornerArcs.end());
    const auto inTubeFrame = [&](const ContentBox& box) {
        return ContentBox{box.left - layout.middleX, box.top - layout.middleY,
                          box.right - layout.middleX, box.bottom - layout.middleY};
    };
    const auto onOneTile = [&](const ContentBox& box) {
        return std::any_of(tiles.begin(), tiles.end(), [&](const ContentBox& tile) {
            return box.left >= tile.left && box.right <= tile.right && box.top >= tile.top &&
                   box.bottom <= tile.bottom;
        });
    };
    bool moved = false;
    for (const bool second : {false, true}) {
        double& left = second ? layout.secondNotesLeft : layout.notesLeft;
        double& top = second ? layout.secondNotesTop : layout.notesTop;
        const ContentBox notes{left, top, left + kBendNotesWidthMm, top + kBendNotesHeightMm};
        if (onOneTile(notes)) {
            continue;
        }
        // Every other block, and the notes' own box left out, as they stand.
        std::vector<ContentBox> others;
        for (const ContentBox& box : layout.blocks) {
            if (std::abs(box.left - notes.left) > 1e-9 || std::abs(box.top - notes.top) > 1e-9) {
                others.push_back(inTubeFrame(box));
            }
        }
        double best = 1e300;
        ContentBox chosen = notes;
        for (const ContentBox& tile : tiles) {
            for (double x = tile.left + 2.0; x + kBendNotesWidthMm <= tile.right - 2.0; x += 5.0) {
                for (double y = tile.top + 2.0; y + kBendNotesHeightMm <= tile.bottom - 2.0;
                     y += 5.0) {
                    const ContentBox candidate{x, y, x + kBendNotesWidthMm, y + kBendNotesHeightMm};
                    const double distance = std::hypot(x - notes.left, y - notes.top);
                    if (distance < best && candidate.left >= 0.0 &&
                        candidate.right <= layout.width && candidate.top >= 0.0 &&
                        candidate.bottom <= layout.height &&
                        Free(inTubeFrame(candidate), lines, others)) {
                        best = distance;
                        chosen = candidate;
                    }
                }
            }
        }
        if (best < 1e300) {
            for (ContentBox& box : layout.blocks) {
                if (std::abs(box.left - notes.left) < 1e-9 &&
                    std::abs(box.top - notes.top) < 1e-9) {
                    box = chosen;
                }
            }
            for (ContentBox& box : layout.content) {
                if (std::abs(box.left - notes.left) < 1e-9 &&
                    std::abs(box.top - notes.top) < 1e-9 &&
                    std::abs(box.right - notes.right) < 1e-9) {
                    box = chosen;
                }
            }
            left = chosen.left;
            top = chosen.top;
            moved = true;
        }
    }
    return moved;
}

}  // namespace loopcalc

namespace loopcalc {
namespace {

// Which cells of a 5 mm grid over the drawing the tiles cover, summed from the top left so
// that a box's cover is read at once.
class Cover {
  public:
    Cover(double width, double height, const std::vector<ContentBox>& tiles)
        : columns_(static_cast<int>(std::ceil(width / kCellMm)) + 1),
          rows_(static_cast<int>(std::ceil(height / kCellMm)) + 1),
          sums_(static_cast<std::size_t>((columns_ + 1) * (rows_ + 1)), 0) {
        for (int row = 0; row < rows_; ++row) {
            for (int column = 0; column < columns_; ++column) {
                const double x = (column + 0.5) * kCellMm;
                const double y = (row + 0.5) * kCellMm;
                const bool covered =
                    std::any_of(tiles.begin(), tiles.end(), [&](const ContentBox& tile) {
                        return x >= tile.left && x <= tile.right && y >= tile.top &&
                               y <= tile.bottom;
                    });
                Sum(column + 1, row + 1) = (covered ? 1 : 0) + Sum(column, row + 1) +
                                           Sum(column + 1, row) - Sum(column, row);
            }
        }
    }
    // Whether every cell the box touches is covered.
    bool Covers(const ContentBox& box) const {
        const int left = std::clamp(static_cast<int>(std::floor(box.left / kCellMm)), 0, columns_);
        const int top = std::clamp(static_cast<int>(std::floor(box.top / kCellMm)), 0, rows_);
        const int right = std::clamp(static_cast<int>(std::ceil(box.right / kCellMm)), 0, columns_);
        const int bottom = std::clamp(static_cast<int>(std::ceil(box.bottom / kCellMm)), 0, rows_);
        const int cells = (right - left) * (bottom - top);
        return Sum(right, bottom) - Sum(left, bottom) - Sum(right, top) + Sum(left, top) == cells;
    }

  private:
    static constexpr double kCellMm = 5.0;
    int& Sum(int column, int row) {
        return sums_[static_cast<std::size_t>(row * (columns_ + 1) + column)];
    }
    int Sum(int column, int row) const {
        return sums_[static_cast<std::size_t>(row * (columns_ + 1) + column)];
    }
    int columns_;
    int rows_;
    std::vector<int> sums_;
};

}  // namespace

bool MoveBlocksOntoTiles(BendLayout& layout, const BendTemplate& bend,
                         const std::vector<ContentBox>& tiles) {
    std::vector<std::vector<BendPoint>> lines = {bend.tube, SheetRuleArc(bend, 5.0)};
    lines.insert(lines.end(), bend.cornerArcs.begin(), bend.cornerArcs.end());
    const Cover cover(layout.width, layout.height, tiles);
    const auto inTubeFrame = [&](const ContentBox& box) {
        return ContentBox{box.left - layout.middleX, box.top - layout.middleY,
                          box.right - layout.middleX, box.bottom - layout.middleY};
    };
    struct Movable {
        double* left;
        double* top;
        double width;
        double height;
    };
    const Movable movables[] = {
        {&layout.sideLeft, &layout.sideTop, layout.sideWidth, layout.sideHeight},
        {&layout.notesLeft, &layout.notesTop, kBendNotesWidthMm, kBendNotesHeightMm},
        {&layout.secondNotesLeft, &layout.secondNotesTop, kBendNotesWidthMm, kBendNotesHeightMm},
    };
    bool moved = false;
    for (const Movable& block : movables) {
        const ContentBox old{*block.left, *block.top, *block.left + block.width,
                             *block.top + block.height};
        if (cover.Covers(old)) {
            continue;
        }
        std::vector<ContentBox> others;
        for (const ContentBox& box : layout.blocks) {
            if (!Same(box, old)) {
                others.push_back(inTubeFrame(box));
            }
        }
        double best = 1e300;
        ContentBox chosen = old;
        for (double y = 0.0; y + block.height <= layout.height; y += 5.0) {
            for (double x = 0.0; x + block.width <= layout.width; x += 5.0) {
                const ContentBox candidate{x, y, x + block.width, y + block.height};
                const double distance = std::hypot(x - old.left, y - old.top);
                if (distance < best && cover.Covers(candidate) &&
                    Free(inTubeFrame(candidate), lines, others)) {
                    best = distance;
                    chosen = candidate;
                }
            }
        }
        if (best == 1e300) {
            continue;
        }
        for (std::vector<ContentBox>* boxes : {&layout.blocks, &layout.content}) {
            for (ContentBox& box : *boxes) {
                if (Same(box, old)) {
                    box = chosen;
                }
            }
        }
        *block.left = chosen.left;
        *block.top = chosen.top;
        moved = true;
    }
    layout.sideContent = SideViewContent(layout, bend);
    return moved;
}

}  // namespace loopcalc

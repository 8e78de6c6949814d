// Test support: the pages of a PDF as pdftoppm renders them, and what a ruler would find on
// them: the solid black scale bars, and a circle fitted to the pure red pixels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace loopcalc::page_test {

// A rendered page: RGB pixels, row by row, at `dpi`.
struct PageImage {
    int width = 0;
    int height = 0;
    double dpi = 0.0;
    std::vector<std::uint8_t> rgb;

    const std::uint8_t* At(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)) *
                    3];
    }
    double Mm(double pixels) const { return pixels * 25.4 / dpi; }
    double WidthMm() const { return Mm(width); }
    double HeightMm() const { return Mm(height); }
    bool IsDark(int x, int y) const {
        const std::uint8_t* p = At(x, y);
        return p[0] < 128 && p[1] < 128 && p[2] < 128;
    }
    // Red, at least half covered by a line of pure red.
    bool IsRed(int x, int y) const {
        const std::uint8_t* p = At(x, y);
        return p[0] > 200 && p[1] < 128 && p[2] < 128;
    }
};

// A binary PPM (P6) as pdftoppm writes it.
inline PageImage ReadPpm(const std::filesystem::path& path, double dpi) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    int maximum = 0;
    PageImage image;
    image.dpi = dpi;
    file >> magic >> image.width >> image.height >> maximum;
    file.get();
    if (magic != "P6" || maximum != 255 || image.width <= 0 || image.height <= 0) {
        throw std::runtime_error("not a PPM page: " + path.string());
    }
    image.rgb.resize(static_cast<std::size_t>(image.width) *
                     static_cast<std::size_t>(image.height) * 3);
    file.read(reinterpret_cast<char*>(image.rgb.data()),
              static_cast<std::streamsize>(image.rgb.size()));
    if (!file) {
        throw std::runtime_error("a PPM page cut short: " + path.string());
    }
    return image;
}

// A solid black rectangle at least 50 mm long: its length and height in millimetres.
struct Bar {
    double lengthMm = 0.0;
    double heightMm = 0.0;
    double leftMm = 0.0;
    double topMm = 0.0;
};

// The solid bars of the page: runs of dark pixels at least 50 mm long that start and end in
// the same columns (to a pixel) on at least 2 mm of rows one after the other. Thin lines and
// text make no bar.
inline std::vector<Bar> SolidBars(const PageImage& image) {
    struct Run {
        int start;
        int end;  // one past
        int top;
        int rows;
        bool seen;
    };
    const int shortest = static_cast<int>(50.0 / 25.4 * image.dpi);
    std::vector<Run> open;
    std::vector<Bar> bars;
    const auto close = [&](const Run& run) {
        if (image.Mm(run.rows) >= 2.0) {
            bars.push_back({image.Mm(run.end - run.start), image.Mm(run.rows), image.Mm(run.start),
                            image.Mm(run.top)});
        }
    };
    for (int y = 0; y <= image.height; ++y) {
        for (Run& run : open) {
            run.seen = false;
        }
        for (int x = 0; y < image.height && x < image.width;) {
            if (!image.IsDark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width && image.IsDark(x, y)) {
                ++x;
            }
            if (x - start < shortest) {
                continue;
            }
            bool extended = false;
            for (Run& run : open) {
                if (!run.seen && std::abs(run.start - start) <= 1 && std::abs(run.end - x) <= 1) {
                    run.seen = true;
                    ++run.rows;
                    extended = true;
                    break;
                }
            }
            if (!extended) {
                open.push_back({start, x, y, 1, true});
            }
        }
        std::vector<Run> still;
        for (const Run& run : open) {
            if (run.seen) {
                still.push_back(run);
            } else {
                close(run);
            }
        }
        open = still;
    }
    return bars;
}

// A point in millimetres.
struct Point {
    double x = 0.0;
    double y = 0.0;
};

// The centres of the page's red pixels, in millimetres from its top left corner.
inline std::vector<Point> RedPoints(const PageImage& image, double offsetXMm = 0.0,
                                    double offsetYMm = 0.0) {
    std::vector<Point> points;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.IsRed(x, y)) {
                points.push_back({image.Mm(x + 0.5) + offsetXMm, image.Mm(y + 0.5) + offsetYMm});
            }
        }
    }
    return points;
}

// A circle fitted to points (least squares, Kasa's method), and the length of the arc the
// points cover: the radius times the angle between the outermost points seen from the centre.
struct FittedArc {
    Point centre;
    double radiusMm = 0.0;
    double lengthMm = 0.0;
    double worstMisfitMm = 0.0;  // of any point from the circle
};

inline FittedArc FitArc(const std::vector<Point>& points) {
    if (points.size() < 10) {
        throw std::runtime_error("too few red points to fit a circle");
    }
    // Relative to the mean, for a well-conditioned system.
    double meanX = 0.0;
    double meanY = 0.0;
    for (const Point& p : points) {
        meanX += p.x;
        meanY += p.y;
    }
    meanX /= static_cast<double>(points.size());
    meanY /= static_cast<double>(points.size());
    double suu = 0, svv = 0, suv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
    for (const Point& p : points) {
        const double u = p.x - meanX;
        const double v = p.y - meanY;
        suu += u * u;
        svv += v * v;
        suv += u * v;
        suuu += u * u * u;
        svvv += v * v * v;
        suvv += u * v * v;
        svuu += v * u * u;
    }
    const double b1 = (suuu + suvv) / 2.0;
    const double b2 = (svvv + svuu) / 2.0;
    const double determinant = suu * svv - suv * suv;
    const double uc = (b1 * svv - b2 * suv) / determinant;
    const double vc = (b2 * suu - b1 * suv) / determinant;
    FittedArc arc;
    arc.centre = {uc + meanX, vc + meanY};
    arc.radiusMm = std::sqrt(uc * uc + vc * vc + (suu + svv) / static_cast<double>(points.size()));
    // The angles round the centre, measured from the direction of the points' mean, so that
    // an arc of less than a full turn has no wrap in them.
    const double toward = std::atan2(meanY - arc.centre.y, meanX - arc.centre.x);
    double lowest = 10.0;
    double highest = -10.0;
    for (const Point& p : points) {
        double angle = std::atan2(p.y - arc.centre.y, p.x - arc.centre.x) - toward;
        angle = std::remainder(angle, 2.0 * M_PI);
        lowest = std::min(lowest, angle);
        highest = std::max(highest, angle);
        const double misfit =
            std::abs(std::hypot(p.x - arc.centre.x, p.y - arc.centre.y) - arc.radiusMm);
        arc.worstMisfitMm = std::max(arc.worstMisfitMm, misfit);
    }
    arc.lengthMm = arc.radiusMm * (highest - lowest);
    return arc;
}

}  // namespace loopcalc::page_test

#include "measurement/measurement_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "measurement/feed_line.h"
#include "measurement/measurement_text.h"
#include "measurement/table_reader.h"
#include "measurement/touchstone_reader.h"
#include "simulation/figure_text.h"

namespace loopcalc {

namespace {

const char kTooLarge[] = "larger than 10 MB: not an analyser's sweep";
// What a program that writes UTF-8 may put before the text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The format is told by the first line: a keyword or an option line begins a Touchstone
// file, a line that names the columns a table (even one that begins with a "#", as some
// analysers write it). A file whose first line is neither (data, with every Touchstone option
// at its default, or no header at all) is a Touchstone one only where its name says so.
bool IsTouchstone(const std::vector<MeasurementLine>& lines, std::string_view name) {
    const std::string_view first = lines.front().text;
    if (first.starts_with('[')) {
        return true;
    }
    if (first.starts_with('#')) {
        return IsOptionLine(first) || !IsTableHeader(first);
    }
    return !IsTableHeader(first) && TouchstonePortsOfName(name) != 0;
}

// The checks every format shares: the points' count and order, and the warning of a
// reflection no passive load gives.
std::optional<MeasuredSweep> CheckedSweep(NumberedSweep read, std::string_view name,
                                          std::string& problem) {
    MeasuredSweep& sweep = read.sweep;
    const std::vector<double>& frequencies = sweep.frequencyMHz;
    // Refused at the first point too many: pointLines runs parallel to the frequencies, so index
    // kMaxMeasurementPoints is point number 100001.
    if (frequencies.size() > kMaxMeasurementPoints) {
        problem = ProblemAtLine(name, read.pointLines[kMaxMeasurementPoints],
                                "more than " + std::to_string(kMaxMeasurementPoints) + " points");
        return std::nullopt;
    }
    for (std::size_t index = 0; index < frequencies.size(); ++index) {
        if (frequencies[index] < 0.0) {
            problem = ProblemAtLine(name, read.pointLines[index], "a frequency below 0");
            return std::nullopt;
        }
        // Equal neighbours are refused too, so an accepted sweep is strictly ascending and its
        // front and back are its lowest and highest frequencies.
        if (index > 0 && frequencies[index] <= frequencies[index - 1]) {
            problem =
                ProblemAtLine(name, read.pointLines[index],
                              "frequencies must increase: " + MegahertzText(frequencies[index]) +
                                  " MHz follows " + MegahertzText(frequencies[index - 1]) + " MHz");
            return std::nullopt;
        }
    }
    // Comes after the order check, so a short file with a bad frequency is refused with that
    // line's number rather than for its count.
    if (frequencies.size() < kMinMeasurementPoints) {
        problem = ProblemInFile(name, std::to_string(frequencies.size()) + " points: at least " +
                                          std::to_string(kMinMeasurementPoints) + " are needed");
        return std::nullopt;
    }
    std::size_t implausible = 0;
    std::size_t largest = 0;
    double largestMagnitude = 0.0;
    // An SWR table leaves impedanceOhm empty, so this loop does nothing for it and no warning can
    // arise here.
    for (std::size_t index = 0; index < sweep.impedanceOhm.size(); ++index) {
        const double magnitude =
            std::abs(ReflectionOf(sweep.impedanceOhm[index], sweep.referenceOhm));
        if (magnitude > kMostPlausibleReflection) {
            ++implausible;
        }
        if (magnitude > largestMagnitude) {
            largestMagnitude = magnitude;
            largest = index;
        }
    }
    // One warning covers the whole sweep: it names the line of the largest magnitude and counts
    // the points above the limit.
    if (implausible > 0) {
        sweep.warnings.push_back(ProblemAtLine(
            name, read.pointLines[largest],
            "reflection magnitude " + Fixed(largestMagnitude, 3) + " at " +
                MegahertzText(frequencies[largest]) + " MHz, " + std::to_string(implausible) +
                (implausible == 1 ? " point" : " points") + " above " +
                Fixed(kMostPlausibleReflection, 2) + ": a calibration fault?"));
    }
    sweep.file = std::string(name);
    // sweep is a reference into read, so without the move the return would copy its vectors.
    return std::move(sweep);
}

}  // namespace

std::optional<MeasuredSweep> ReadMeasurementText(std::string_view text, std::string_view name,
                                                 std::string& problem) {
    if (text.size() > kMaxMeasurementBytes) {
        problem = ProblemInFile(name, kTooLarge);
        return std::nullopt;
    }
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    const std::vector<MeasurementLine> lines = MeaningfulLines(text);
    if (lines.empty()) {
        problem = ProblemInFile(name, "no data");
        return std::nullopt;
    }
    std::optional<NumberedSweep> read = IsTouchstone(lines, name)
                                            ? ReadTouchstoneLines(lines, name, problem)
                                            : ReadTableLines(lines, name, problem);
    if (!read) {
        return std::nullopt;
    }
    return CheckedSweep(std::move(*read), name, problem);
}

std::optional<MeasuredSweep> ReadMeasurementFile(const std::string& path, std::string& problem) {
    const bool isStandardInput = path == kStandardInputPath;
    const std::string name = isStandardInput ? kStandardInputName : path;
    // Standard input is read, never closed.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        isStandardInput ? stdin : std::fopen(path.c_str(), "rb"),
        isStandardInput ? [](std::FILE*) { return 0; } : &std::fclose);
    const auto unreadable = [&]() {
        problem = ProblemInFile(name, std::string("cannot be read: ") + std::strerror(errno));
        return std::nullopt;
    };
    if (file == nullptr) {
        return unreadable();
    }
    // Read no more than one byte past the bound, whatever the file holds.
    std::string text;
    char block[1 << 16];
    while (text.size() <= kMaxMeasurementBytes) {
        const std::size_t count = std::fread(block, 1, sizeof block, file.get());
        text.append(block, count);
        if (count < sizeof block) {
            break;
        }
    }
    if (std::ferror(file.get()) != 0) {
        return unreadable();
    }
    if (text.size() > kMaxMeasurementBytes) {
        problem = ProblemInFile(name, kTooLarge);
        return std::nullopt;
    }
    return ReadMeasurementText(text, name, problem);
}

}  // namespace loopcalc

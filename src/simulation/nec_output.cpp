/*
 * Reads the text that nec2c prints into numbers: the segment table once, then the inputs and the
 * radiation pattern of each frequency. ReadNecOutput hands the text to an OutputReader, which
 * splits it into lines, finds where each frequency starts and reads the tables between one start
 * and the next. Whatever does not fit throws NotUnderstood, which ReadNecOutput alone catches and
 * returns as an OutputProblem, so a caller gets a complete result or a reason. The lines and
 * fields are views into the caller's text, which must outlive the reading; the results hold
 * numbers of their own.
 */
#include "simulation/nec_output.h"

#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace loopcalc {

namespace {

// Thrown inside the reader only; ReadNecOutput turns it into the OutputProblem.
struct NotUnderstood {
    std::string reason;
};

using Lines = std::vector<std::string_view>;

// A table's column headings end within this many lines of its title.
constexpr std::size_t kHeadingLines = 6;

// Blank lines are kept, so an index plus one is the line number in the file. A newline at the very
// end adds no empty line, and a last line without one is still taken.
Lines SplitLines(std::string_view text) {
    Lines lines;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        lines.push_back(text.substr(0, newline));
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    }
    return lines;
}

// The carriage return counts as blank, so that lines ending in CR LF give the same fields.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The blank-separated fields of a line, without allocating: rows have at most 12, so a few
// more are kept and any beyond are only counted.
class Fields {
  public:
    explicit Fields(std::string_view line) {
        std::size_t at = 0;
        while (at < line.size()) {
            while (at < line.size() && IsBlank(line[at])) {
                ++at;
            }
            const std::size_t start = at;
            while (at < line.size() && !IsBlank(line[at])) {
                ++at;
            }
            // Nothing but blanks was left at the end of the line.
            if (at == start) {
                break;
            }
            // Fields past the array are dropped but still counted, so a row that is too long fails
            // its check on the number of fields.
            if (count_ < kKept) {
                fields_[count_] = line.substr(start, at - start);
            }
            ++count_;
        }
    }

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // On a blank line this is an empty view, as the array starts out filled with them.
    std::string_view front() const { return fields_[0]; }
    // The index must be below 16, and below size() to mean anything; the readers check the number
    // of fields first.
    std::string_view operator[](std::size_t index) const { return fields_[index]; }

  private:
    static constexpr std::size_t kKept = 16;
    std::array<std::string_view, kKept> fields_{};
    std::size_t count_ = 0;
};

// Finds the first field without splitting the rest, which is all that the tests for a table's rows
// need. A blank line gives an empty view.
std::string_view FirstField(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) {
        ++start;
    }
    std::size_t end = start;
    while (end < line.size() && !IsBlank(line[end])) {
        ++end;
    }
    return line.substr(start, end - start);
}

// The whole field must be the number: 12 is read, 12x and an empty field are not. A number too
// large for the type is turned away as well. std::from_chars ignores the locale, so the decimal
// point is always a point.
template <typename Number>
std::optional<Number> ReadNumber(std::string_view field) {
    Number value{};
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    if (error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    if constexpr (std::is_floating_point_v<Number>) {
        // std::from_chars accepts nan and inf as numbers, and neither may get into the results.
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    return value;
}

bool StartsWithInteger(std::string_view line) {
    return ReadNumber<int>(FirstField(line)).has_value();
}

// nec2c writes NaN as "-nan"; it must start a row too, so that the row is refused rather
// than taken for the end of the table.
bool StartsWithNumber(std::string_view line) {
    // ReadNumber would turn NaN away, so std::from_chars is called directly; whether the text has
    // the form of a number is what counts, and the value is dropped.
    const std::string_view first = FirstField(line);
    if (first.empty()) {
        return false;
    }
    double ignored = 0.0;
    const auto [stop, error] = std::from_chars(first.data(), first.data() + first.size(), ignored);
    return error == std::errc{} && stop == first.data() + first.size();
}

// Indices count from 0, line numbers in messages from 1.
std::string LineName(std::size_t index) {
    return "line " + std::to_string(index + 1);
}

// Reads the output as a whole, keeping its lines so that every refusal can say where.
class OutputReader {
  public:
    explicit OutputReader(std::string_view text) : lines_(SplitLines(text)) {}

    NecOutput Read() {
        NecOutput output;
        output.segments = ReadSegments();
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            if (IsFrequencyLine(lines_[i])) {
                starts.push_back(i);
            }
        }
        if (starts.empty()) {
            throw NotUnderstood{"nec2c's output has no frequency (no FREQUENCY : ... MHz line)"};
        }
        // The closing line serves as the end of the last block, so that each block runs from one
        // entry to the next: 41 frequencies make 42 entries and 41 blocks. Looking for it also
        // refuses an output that was cut short before any frequency is read.
        starts.push_back(ClosingLine());
        for (std::size_t block = 0; block + 1 < starts.size(); ++block) {
            output.frequencies.push_back(ReadFrequency(starts[block], starts[block + 1]));
            const std::size_t points = output.frequencies.back().pattern.size();
            // Each pattern must have as many points as the first, so that the same index can be
            // used at every frequency. If the first has none, the others must have none either.
            if (points != output.frequencies.front().pattern.size()) {
                throw NotUnderstood{"the radiation pattern at " + LineName(starts[block]) +
                                    " has " + std::to_string(points) + " points, the first has " +
                                    std::to_string(output.frequencies.front().pattern.size())};
            }
        }
        return output;
    }

  private:
    static bool IsFrequencyLine(std::string_view line) {
        // A quick search spares splitting most lines. The fields then decide, since the word may
        // also stand in other text.
        if (line.find("FREQUENCY") == std::string_view::npos) {
            return false;
        }
        const Fields fields(line);
        return fields.size() >= 2 && fields[0] == "FREQUENCY" && fields[1] == ":";
    }

    // The first line of the given title at or after `from`, before `to`.
    std::optional<std::size_t> FindTitle(std::string_view title, std::size_t from,
                                         std::size_t to) const {
        // The title may stand anywhere in the line, so whatever is printed around it does not
        // matter.
        for (std::size_t i = from; i < to; ++i) {
            if (lines_[i].find(title) != std::string_view::npos) {
                return i;
            }
        }
        return std::nullopt;
    }

    // A finished run ends with the run time; without it the file was cut short.
    std::size_t ClosingLine() const {
        // The index is unsigned, so it is tested before it is lowered: the body runs from the last
        // line down to 0 without wrapping round.
        for (std::size_t i = lines_.size(); i-- > 0;) {
            const Fields fields(lines_[i]);
            if (fields.empty()) {
                continue;
            }
            if (fields.size() >= 3 && fields[0] == "TOTAL" && fields[1] == "RUN" &&
                fields[2] == "TIME:") {
                return i;
            }
            // The last line that is not blank has to be the closing one; the same words further up
            // do not count.
            break;
        }
        throw NotUnderstood{
            "nec2c's output ends before its closing TOTAL RUN TIME line (cut short?)"};
    }

    // The rows of the table with this title: the lines after the heading line that starts
    // with `lastHeadingWord`, up to the first line that does not start with a number.
    std::pair<std::size_t, std::size_t> TableRows(std::string_view title, std::size_t titleLine,
                                                  std::string_view lastHeadingWord,
                                                  bool (*startsRow)(std::string_view)) const {
        // Looks at the six lines below the title at most, so that a table without headings does
        // not pick up those of a later one.
        std::size_t first = titleLine + 1;
        for (; first < lines_.size() && first <= titleLine + kHeadingLines; ++first) {
            const Fields fields(lines_[first]);
            if (!fields.empty() && fields.front() == lastHeadingWord) {
                break;
            }
        }
        // The search ran off the end of the text or past the last line allowed for headings.
        if (first >= lines_.size() || first > titleLine + kHeadingLines) {
            throw NotUnderstood{"the " + std::string(title) + " table at " + LineName(titleLine) +
                                " has no column headings"};
        }
        ++first;
        std::size_t end = first;
        while (end < lines_.size() && startsRow(lines_[end])) {
            ++end;
        }
        // A table with headings alone is refused and not returned as empty.
        if (end == first) {
            throw NotUnderstood{"the " + std::string(title) + " table at " + LineName(titleLine) +
                                " has no rows"};
        }
        // The first row and the line after the last one.
        return {first, end};
    }

    // Always throws, and is marked so because Field goes on to use its value after the call.
    [[noreturn]] void RefuseRow(std::string_view table, std::size_t index) const {
        throw NotUnderstood{LineName(index) + ": a row of " + std::string(table) +
                            " that is not understood: \"" + std::string(lines_[index]) + "\""};
    }

    template <typename Number>
    Number Field(const Fields& fields, std::size_t position, std::string_view table,
                 std::size_t index) const {
        // The position must exist, so the callers check the number of fields before they come
        // here.
        const std::optional<Number> value = ReadNumber<Number>(fields[position]);
        if (!value) {
            RefuseRow(table, index);
        }
        return *value;
    }

    std::complex<double> Polar(const Fields& fields, std::size_t position,
                               std::size_t index) const {
        const double magnitude = Field<double>(fields, position, kPatternTitle, index);
        const double phaseDeg = Field<double>(fields, position + 1, kPatternTitle, index);
        // The phase is printed in degrees: a magnitude of 2 at 90 degrees becomes 0 + 2i.
        return std::polar(magnitude, phaseDeg * std::numbers::pi / 180.0);
    }

    std::vector<SegmentEnds> ReadSegments() const {
        constexpr std::string_view kTitle = "SEGMENTATION DATA";
        const std::optional<std::size_t> title = FindTitle(kTitle, 0, lines_.size());
        if (!title) {
            throw NotUnderstood{"nec2c's output has no SEGMENTATION DATA table"};
        }
        const auto [first, end] = TableRows(kTitle, *title, "No:", StartsWithInteger);
        std::vector<SegmentEnds> segments;
        for (std::size_t i = first; i < end; ++i) {
            const Fields fields(lines_[i]);
            // The segment's number, seven decimals, the segment before, the segment itself, the
            // segment after and the tag.
            if (fields.size() != 12) {
                RefuseRow(kTitle, i);
            }
            // These values are not kept. They are read so that a damaged row is refused even where
            // the damage is in a column that nobody uses.
            for (std::size_t position = 1; position < 8; ++position) {
                Field<double>(fields, position, kTitle, i);
            }
            SegmentEnds row;
            row.segment = Field<int>(fields, 0, kTitle, i);
            row.before = Field<int>(fields, 8, kTitle, i);
            row.after = Field<int>(fields, 10, kTitle, i);
            row.tag = Field<int>(fields, 11, kTitle, i);
            // The numbers must run 1, 2, 3 without a gap, so that segment n is at index n - 1 of
            // the result. Field 9 has to repeat the row's own number, which shows that the columns
            // have not shifted.
            const bool inOrder = row.segment == static_cast<int>(segments.size()) + 1;
            if (!inOrder || Field<int>(fields, 9, kTitle, i) != row.segment) {
                RefuseRow(kTitle, i);
            }
            segments.push_back(row);
        }
        return segments;
    }

    FrequencyOutput ReadFrequency(std::size_t start, std::size_t end) const {
        FrequencyOutput frequency;
        // Four fields are expected, as in FREQUENCY : 137.5 MHz.
        const Fields heading(lines_[start]);
        const std::optional<double> megahertz = heading.size() == 4 && heading[3] == "MHz"
                                                    ? ReadNumber<double>(heading[2])
                                                    : std::nullopt;
        if (!megahertz) {
            throw NotUnderstood{LineName(start) + ": a frequency line that is not understood: \"" +
                                std::string(lines_[start]) + "\""};
        }
        frequency.printedFrequencyMHz = *megahertz;
        const std::string where =
            " for " + std::string(heading[2]) + " MHz (" + LineName(start) + ")";
        // The search stops where the next frequency starts; otherwise a block without its table
        // would be given the table of the next one.
        const std::optional<std::size_t> inputTitle = FindTitle(kInputTitle, start, end);
        if (!inputTitle) {
            throw NotUnderstood{"nec2c's output has no ANTENNA INPUT PARAMETERS" + where};
        }
        frequency.inputs = ReadInputs(*inputTitle);
        // A deck that asks for no pattern (XQ) gets none: every block's pattern is empty.
        if (const std::optional<std::size_t> patternTitle = FindTitle(kPatternTitle, start, end)) {
            frequency.pattern = ReadPattern(*patternTitle);
        }
        return frequency;
    }

    std::vector<InputRow> ReadInputs(std::size_t title) const {
        const auto [first, end] = TableRows(kInputTitle, title, "No:", StartsWithInteger);
        std::vector<InputRow> inputs;
        for (std::size_t i = first; i < end; ++i) {
            const Fields fields(lines_[i]);
            // The tag, the segment, the real and imaginary parts of the voltage and of the
            // current, and five further numbers.
            if (fields.size() != 11) {
                RefuseRow(kInputTitle, i);
            }
            // Checked and dropped, as in the segment table.
            for (std::size_t position = 6; position < 11; ++position) {
                Field<double>(fields, position, kInputTitle, i);
            }
            InputRow row;
            row.tag = Field<int>(fields, 0, kInputTitle, i);
            row.segment = Field<int>(fields, 1, kInputTitle, i);
            row.volts = {Field<double>(fields, 2, kInputTitle, i),
                         Field<double>(fields, 3, kInputTitle, i)};
            row.amps = {Field<double>(fields, 4, kInputTitle, i),
                        Field<double>(fields, 5, kInputTitle, i)};
            inputs.push_back(row);
        }
        return inputs;
    }

    // 12 fields, or 11 where the field is zero and SENSE is left blank: the angles and gains
    // come from the front, the two field components from the end.
    std::vector<PatternPoint> ReadPattern(std::size_t title) const {
        // The angles are printed as decimals, so a row may start with any number here, where the
        // other two tables want an integer.
        const auto [first, end] = TableRows(kPatternTitle, title, "DEGREES", StartsWithNumber);
        std::vector<PatternPoint> pattern;
        for (std::size_t i = first; i < end; ++i) {
            const Fields fields(lines_[i]);
            const bool withSense = fields.size() == 12;
            if (!withSense && fields.size() != 11) {
                RefuseRow(kPatternTitle, i);
            }
            // When the row is full, the sense stands in field 7. Another word there means that the
            // columns are not the expected ones.
            if (withSense && fields[7] != "LINEAR" && fields[7] != "RIGHT" && fields[7] != "LEFT") {
                RefuseRow(kPatternTitle, i);
            }
            // Fields 2 to 6 must be numbers, although just the total gain in field 4 is kept.
            for (std::size_t position = 2; position < 7; ++position) {
                Field<double>(fields, position, kPatternTitle, i);
            }
            PatternPoint point;
            point.thetaDeg = Field<double>(fields, 0, kPatternTitle, i);
            point.phiDeg = Field<double>(fields, 1, kPatternTitle, i);
            point.totalGainDbi = Field<double>(fields, 4, kPatternTitle, i);
            // Counting from the end works for both widths: with 12 fields the components start at
            // 8 and 10, with 11 at 7 and 9. Each is a magnitude followed by its phase.
            point.eTheta = Polar(fields, fields.size() - 4, i);
            point.ePhi = Polar(fields, fields.size() - 2, i);
            pattern.push_back(point);
        }
        return pattern;
    }

    // The titles are used to find the tables and again to name them in refusals, so the two cannot
    // drift apart.
    static constexpr std::string_view kInputTitle = "ANTENNA INPUT PARAMETERS";
    static constexpr std::string_view kPatternTitle = "RADIATION PATTERNS";

    // Views into the text given to the constructor, which must stay in place as long as the reader
    // is used.
    Lines lines_;
};

}  // namespace

// Refusals alone become an OutputProblem; another exception, such as running out of memory, passes
// through to the caller.
std::variant<NecOutput, OutputProblem> ReadNecOutput(std::string_view text) {
    try {
        return OutputReader(text).Read();
    } catch (const NotUnderstood& failure) {
        return OutputProblem{failure.reason};
    }
}

// A connection number of 0 means that nothing is joined at that end. A segment free at both ends
// is listed once, and a model made of closed loops gives an empty list.
std::vector<SegmentEnds> SegmentsWithFreeEnds(const NecOutput& output) {
    std::vector<SegmentEnds> free;
    for (const SegmentEnds& segment : output.segments) {
        if (segment.before == 0 || segment.after == 0) {
            free.push_back(segment);
        }
    }
    return free;
}

}  // namespace loopcalc

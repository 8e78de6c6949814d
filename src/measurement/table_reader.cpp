/*
 * Turns the numbered lines of a text table into a sweep of frequencies in MHz with either SWR or
 * impedance values. ReadTableLines gives the first line to TableParse::Header, which settles the
 * separator, the place of the quantities and the frequency unit in a TableLayout; the later lines
 * go through Row, which picks its fields by that layout. The header must therefore be accepted
 * before a row is read, and Finish comes last because it moves the result out. The first refusal
 * ends the reading, with the problem in the caller's string.
 */
#include "measurement/table_reader.h"

#include <algorithm>
#include <cstddef>

#include "console/message_text.h"

namespace loopcalc {

namespace {

// A table's separator is the one its header uses; blanks only where it uses none other.
enum class Separator { kBlanks, kComma, kSemicolon, kTab };

// The order of the tests decides, not which mark comes first in the line: a header holding both a
// comma and a semicolon counts as comma separated.
Separator SeparatorOf(std::string_view header) {
    return header.find(',') != std::string_view::npos    ? Separator::kComma
           : header.find(';') != std::string_view::npos  ? Separator::kSemicolon
           : header.find('\t') != std::string_view::npos ? Separator::kTab
                                                         : Separator::kBlanks;
}

// The fields are views into the line, so the line's text must outlive them. Between marks an empty
// field is kept: "1.8;;2" gives "1.8", "" and "2", so the later columns keep their index. Runs of
// blanks, in contrast, count as one separator.
std::vector<std::string_view> FieldsOf(std::string_view line, Separator separator) {
    if (separator == Separator::kBlanks) {
        return BlankSeparatedWords(line);
    }
    const char mark = separator == Separator::kComma       ? ','
                      : separator == Separator::kSemicolon ? ';'
                                                           : '\t';
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t end = line.find(mark);
        fields.push_back(Trimmed(line.substr(0, end)));
        if (end == std::string_view::npos) {
            return fields;
        }
        line.remove_prefix(end + 1);
    }
}

// With blanks between the columns, "Freq (MHz)" is one column's name in two words.
std::vector<std::string_view> HeaderNames(std::string_view header, Separator separator) {
    std::vector<std::string_view> names;
    for (const std::string_view field : FieldsOf(header, separator)) {
        // A unit in brackets belongs to the name before it; split off, it would shift the index of
        // every later column against the rows. As the very first field it has nothing to join and
        // stays a name.
        const bool unitOnly = !field.empty() && (field.front() == '(' || field.front() == '[');
        if (separator == Separator::kBlanks && unitOnly && !names.empty()) {
            // The last name is widened to end where this field ends, which works only because both
            // are views into the same header text.
            const char* const start = names.back().data();
            names.back() = std::string_view(
                start, static_cast<std::size_t>(field.data() + field.size() - start));
        } else {
            names.push_back(field);
        }
    }
    return names;
}

enum class Column { kOther, kFrequency, kSwr, kResistance, kReactance };

Column ColumnOf(std::string_view name) {
    const std::string lower = LowerCase(name);
    // The leading letters alone, so "R (ohm)" and "r[ohm]" both give "r". A name such as "|Z|"
    // gives an empty word, which matches no list and ends as kOther.
    const std::string word = lower.substr(0, lower.find_first_not_of("abcdefghijklmnopqrstuvwxyz"));
    const auto is = [&word](std::initializer_list<std::string_view> words) {
        return std::find(words.begin(), words.end(), word) != words.end();
    };
    // Tested before the frequency, so a name holding both "swr" and "freq" is an SWR column.
    if (lower.find("swr") != std::string::npos) {
        return Column::kSwr;
    }
    if (lower.find("freq") != std::string::npos || is({"f", "hz", "khz", "mhz", "ghz"})) {
        return Column::kFrequency;
    }
    if (is({"r", "rs", "re", "real", "resistance"})) {
        return Column::kResistance;
    }
    if (is({"x", "xs", "im", "imag", "imaginary", "reactance"})) {
        return Column::kReactance;
    }
    return Column::kOther;
}

// MHz unless the frequency column's name says otherwise.
double MegahertzPerUnitOf(std::string_view name) {
    const std::string lower = LowerCase(name);
    // "hz" must be tested last, since the three longer units contain it. A "Freq (kHz)" column
    // gives 1e-3, which makes 14200 into 14.2 MHz.
    return lower.find("ghz") != std::string::npos   ? 1e3
           : lower.find("mhz") != std::string::npos ? 1.0
           : lower.find("khz") != std::string::npos ? 1e-3
           : lower.find("hz") != std::string::npos  ? 1e-6
                                                    : 1.0;
}

constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

struct TableLayout {
    Separator separator = Separator::kBlanks;
    std::size_t frequency = kNoColumn;
    double megahertzPerUnit = 1.0;
    std::size_t swr = kNoColumn;
    std::size_t resistance = kNoColumn;
    std::size_t reactance = kNoColumn;

    bool HasImpedance() const { return resistance != kNoColumn && reactance != kNoColumn; }
    // One more than the highest index that a row is read at: frequency 0, R 2 and X 3 need 4
    // columns, and further ones may be missing. It holds only for a layout that ReadHeader
    // accepted, because kNoColumn plus 1 wraps to 0.
    std::size_t ColumnsNeeded() const {
        return 1 + (HasImpedance() ? std::max({frequency, resistance, reactance})
                                   : std::max(frequency, swr));
    }
};

// Empty, or what is wrong with the header.
std::string ReadHeader(std::string_view header, TableLayout& layout) {
    // The "#" has to go before the names are split, or with blanks between the columns it would
    // become a name of its own and shift the indices. On a refusal the layout may be partly filled
    // and must not be used.
    if (header.starts_with('#')) {
        header = Trimmed(header.substr(1));
    }
    layout.separator = SeparatorOf(header);
    const std::vector<std::string_view> names = HeaderNames(header, layout.separator);
    double number = 0.0;
    // A number in first place means that the data begin without a header.
    if (names.empty() || ReadFiniteNumber(names.front(), number)) {
        return "the table's first line must name its columns: frequency (MHz), then SWR, or R "
               "and X";
    }
    for (std::size_t index = 0; index < names.size(); ++index) {
        // Points at the layout's index for this column's quantity, or is null for a column that is
        // not used, so the check for duplicates and the assignment are written once for all four
        // quantities.
        std::size_t* const place = [&]() -> std::size_t* {
            switch (ColumnOf(names[index])) {
                case Column::kFrequency:
                    return &layout.frequency;
                case Column::kSwr:
                    return &layout.swr;
                case Column::kResistance:
                    return &layout.resistance;
                case Column::kReactance:
                    return &layout.reactance;
                case Column::kOther:
                    break;
            }
            return nullptr;
        }();
        if (place != nullptr && *place != kNoColumn) {
            return "the header names two columns " + Enclosed("'", names[*place], "'") + " and " +
                   Enclosed("'", names[index], "'") + " for one quantity";
        }
        if (place != nullptr) {
            *place = index;
        }
    }
    if (layout.frequency == kNoColumn) {
        return "the header names no frequency column";
    }
    layout.megahertzPerUnit = MegahertzPerUnitOf(names[layout.frequency]);
    // R without X does not count as impedance: such a table is read by its SWR column if it has
    // one, and refused otherwise.
    if (!layout.HasImpedance() && layout.swr == kNoColumn) {
        return "the header names neither SWR nor R and X";
    }
    return {};
}

class TableParse {
  public:
    TableParse(std::string_view name, std::string& problem) : name_(name), problem_(problem) {}

    bool Header(const MeasurementLine& line) {
        const std::string what = ReadHeader(line.text, layout_);
        return what.empty() || Refuse(line, what);
    }

    // Appends one point, or refuses the line. The values are pushed only once all the fields are
    // read, so the frequencies, the values and the line numbers stay equally long.
    bool Row(const MeasurementLine& line) {
        const std::vector<std::string_view> fields = FieldsOf(line.text, layout_.separator);
        if (fields.size() < layout_.ColumnsNeeded()) {
            return Refuse(line, "too few columns: " + std::to_string(fields.size()) + " where " +
                                    std::to_string(layout_.ColumnsNeeded()) + " are expected");
        }
        double frequency = 0.0;
        if (!Number(line, fields[layout_.frequency], frequency)) {
            return false;
        }
        if (layout_.HasImpedance()) {
            double resistance = 0.0;
            double reactance = 0.0;
            if (!Number(line, fields[layout_.resistance], resistance) ||
                !Number(line, fields[layout_.reactance], reactance)) {
                return false;
            }
            result_.sweep.impedanceOhm.emplace_back(resistance, reactance);
        } else {
            double swr = 0.0;
            if (!Number(line, fields[layout_.swr], swr)) {
                return false;
            }
            if (swr < 1.0) {
                return Refuse(line, "SWR " + EchoedValue(fields[layout_.swr]) + " is below 1");
            }
            result_.sweep.swr.push_back(swr);
        }
        result_.sweep.frequencyMHz.push_back(frequency * layout_.megahertzPerUnit);
        result_.pointLines.push_back(line.number);
        return true;
    }

    // Leaves the result moved from, so it is to be called once, after the last row.
    NumberedSweep Finish() {
        result_.sweep.kind =
            layout_.HasImpedance() ? MeasurementKind::kImpedanceTable : MeasurementKind::kSwrTable;
        return std::move(result_);
    }

  private:
    bool Refuse(const MeasurementLine& line, std::string_view what) {
        problem_ = ProblemAtLine(name_, line.number, what);
        return false;
    }

    // Where the columns are not comma separated, a comma in a number is its decimal mark.
    bool Number(const MeasurementLine& line, std::string_view field, double& value) {
        std::string text(field);
        // "3,5" becomes "3.5" in a semicolon table. A field that already has a point keeps its
        // commas, so "1,234.5" is refused as a number instead of being read with a guessed
        // meaning.
        if (layout_.separator != Separator::kComma && text.find('.') == std::string::npos) {
            std::replace(text.begin(), text.end(), ',', '.');
        }
        return ReadFiniteNumber(text, value) ||
               Refuse(line, Enclosed("'", field, "' is not a number"));
    }

    std::string_view name_;
    std::string& problem_;
    TableLayout layout_;
    NumberedSweep result_;
};

}  // namespace

// Runs the check that ReadTableLines begins with and drops the layout, so a line accepted here is
// also accepted there as the header.
bool IsTableHeader(std::string_view line) {
    TableLayout layout;
    return ReadHeader(line, layout).empty();
}

std::optional<NumberedSweep> ReadTableLines(const std::vector<MeasurementLine>& lines,
                                            std::string_view name, std::string& problem) {
    TableParse parse(name, problem);
    if (lines.empty() || !parse.Header(lines.front())) {
        return std::nullopt;
    }
    for (std::size_t index = 1; index < lines.size(); ++index) {
        if (!parse.Row(lines[index])) {
            return std::nullopt;
        }
    }
    return parse.Finish();
}

}  // namespace loopcalc

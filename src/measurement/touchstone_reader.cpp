/*
 * Reads one- and two-port Touchstone data into a sweep of impedances. Lines go in file order
 * through TouchstoneParse::Read, which picks a handler by the state earlier lines left:
 * information text to skip, reference values still wanted, a keyword, the option line or data.
 * Version 1 has one row a point, while version 2 gathers numbers in a buffer across lines; both
 * end in AddPoint, which converts the first value pair with the options and reference known by
 * then, so these must precede the data. Finish refuses input that stopped too early and hands over
 * the result.
 */
#include "measurement/touchstone_reader.h"

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <set>
#include <vector>

#include "console/message_text.h"
#include "measurement/measurement_reader.h"

namespace loopcalc {

namespace {

enum class Parameter { kS, kY, kZ };
enum class Format { kDecibelAngle, kMagnitudeAngle, kRealImaginary };

// The option line's defaults stand for every part it leaves out.
struct Options {
    double megahertzPerUnit = 1000.0;
    Parameter parameter = Parameter::kS;
    Format format = Format::kMagnitudeAngle;
    double referenceOhm = 50.0;
};

// Empty, or what is wrong with the option line's words (the text after its "#").
std::string ReadOptionWords(std::string_view text, Options& options) {
    // One flag for each part, so the words may come in any order while a part given twice is
    // refused. "MHz S RI R 50" sets a factor of 1.0, S parameters, real and imaginary values, and
    // 50 ohm; an empty text keeps the defaults.
    bool unitSeen = false;
    bool parameterSeen = false;
    bool formatSeen = false;
    bool referenceSeen = false;
    const std::vector<std::string_view> words = BlankSeparatedWords(text);
    for (std::size_t index = 0; index < words.size(); ++index) {
        const std::string word = LowerCase(words[index]);
        const std::string quoted = Enclosed("'", words[index], "'");
        bool* seen = nullptr;
        if (word == "hz" || word == "khz" || word == "mhz" || word == "ghz") {
            seen = &unitSeen;
            options.megahertzPerUnit = word == "hz"    ? 1e-6
                                       : word == "khz" ? 1e-3
                                       : word == "mhz" ? 1.0
                                                       : 1e3;
        } else if (word == "s" || word == "y" || word == "z") {
            seen = &parameterSeen;
            options.parameter = word == "s"   ? Parameter::kS
                                : word == "y" ? Parameter::kY
                                              : Parameter::kZ;
        } else if (word == "g" || word == "h") {
            return "parameter " + quoted + " is not read: only S, Y and Z";
        } else if (word == "db" || word == "ma" || word == "ri") {
            seen = &formatSeen;
            options.format = word == "db"   ? Format::kDecibelAngle
                             : word == "ma" ? Format::kMagnitudeAngle
                                            : Format::kRealImaginary;
        } else if (word == "r") {
            seen = &referenceSeen;
            double ohm = 0.0;
            // The bounds test must come first, as R may be the last word on the line.
            if (index + 1 == words.size() || !ReadFiniteNumber(words[index + 1], ohm) ||
                ohm <= 0.0) {
                return "R in the option line needs a resistance above 0 ohm";
            }
            options.referenceOhm = ohm;
            // Skips the resistance, which would otherwise be taken for an unknown word in the next
            // round.
            ++index;
        } else {
            return "unknown option-line word " + quoted;
        }
        // The new value is already stored in the options at this point, so after a refusal they
        // must not be used.
        if (*seen) {
            return "the option line gives " + quoted + " where it gave that part already";
        }
        *seen = true;
    }
    return {};
}

// Accepts whole numbers in any notation, so "2.0" and "2e0" are both 2. It sets no upper limit:
// callers check the range before they cast the count to an integer type.
bool ReadCount(std::string_view text, double& count) {
    return ReadFiniteNumber(text, count) && count >= 0.0 && count == std::floor(count);
}

// The text's keyword, lower case, and what follows it on the line.
struct Keyword {
    std::string name;
    std::string_view argument;
};

class TouchstoneParse {
  public:
    TouchstoneParse(std::string_view name, std::string& problem)
        : name_(name), namePorts_(TouchstonePortsOfName(name)), problem_(problem) {}

    // Takes the next line and returns false once the problem is set. The line's text must not be
    // empty, because its first character decides the handler. The order of the tests matters:
    // information text may hold anything, so it is skipped before it could be taken for a keyword
    // or data.
    bool Read(const MeasurementLine& line) {
        if (inInformation_) {
            const bool ends =
                line.text.front() == '[' && LowerCase(line.text).starts_with("[end information]");
            inInformation_ = !ends;
            return true;
        }
        if (ended_) {
            return Refuse(line, "text after [End]");
        }
        const bool first = !anythingRead_;
        anythingRead_ = true;
        if (line.text.front() == '[') {
            return ReadKeyword(line, first);
        }
        // [Reference] values may run on over the following lines, so until the last one is read a
        // line without a bracket belongs to them, not to the data.
        if (referencesWanted_ > 0) {
            return ReadReferences(line, line.text);
        }
        if (line.text.front() == '#') {
            return ReadOptionLine(line);
        }
        return version2_ ? ReadStreamedData(line) : ReadRow(line);
    }

    // Catches what only the end of the input shows: an open information block, missing reference
    // values or, in version 2, a missing [End]. Version 1 has no end mark, so its rows may stop
    // anywhere. The result is moved out, so this is called once.
    std::optional<NumberedSweep> Finish() {
        if (inInformation_) {
            problem_ = ProblemInFile(name_, "[Begin Information] without [End Information]");
            return std::nullopt;
        }
        if (referencesWanted_ > 0) {
            problem_ = ProblemAtLine(name_, referenceLine_, "fewer [Reference] values than ports");
            return std::nullopt;
        }
        if (version2_ && !ended_) {
            // Numbers left in the buffer tell more than the missing [End] does, so they are
            // reported first, at the line where their point began.
            if (!numbers_.empty()) {
                problem_ = ProblemAtLine(name_, pointLine_.number, PartialPointText());
            } else {
                problem_ = ProblemInFile(name_, inNetworkData_ ? "no [End] after the network data"
                                                               : "no [Network Data]");
            }
            return std::nullopt;
        }
        result_.sweep.kind = ports_ == 2 ? MeasurementKind::kTwoPortS11
                             : version2_ ? MeasurementKind::kTouchstone2
                                         : MeasurementKind::kTouchstone1;
        result_.sweep.referenceOhm = ReferenceOhm();
        return std::move(result_);
    }

  private:
    bool Refuse(const MeasurementLine& line, std::string_view what) {
        problem_ = ProblemAtLine(name_, line.number, what);
        return false;
    }

    // Handles a "[Keyword] argument" line. The checks shared by the keywords come first: the
    // version must be known, the network data admit only [End], and a repeat is refused. The
    // branches after them can therefore rely on each value being set just once.
    bool ReadKeyword(const MeasurementLine& line, bool first) {
        const std::size_t close = line.text.find(']');
        if (close == std::string_view::npos) {
            return Refuse(line, "a keyword without its closing ']'");
        }
        const std::string keyword = LowerCase(Trimmed(line.text.substr(1, close - 1)));
        const std::string_view argument = Trimmed(line.text.substr(close + 1));
        const std::string shown = Enclosed("[", Trimmed(line.text.substr(1, close - 1)), "]");
        // A new keyword while reference values are still wanted means that the list was cut short.
        if (referencesWanted_ > 0) {
            return Refuse(line, "fewer [Reference] values than ports");
        }
        if (keyword == "version") {
            double version = 0.0;
            if (!first) {
                return Refuse(line, "[Version] must come before anything but comments");
            }
            if (!ReadFiniteNumber(argument, version) || version != 2.0) {
                return Refuse(line, "Touchstone version " + Enclosed("'", argument, "'") +
                                        " is not read: only 1.x and 2.0");
            }
            version2_ = true;
            return true;
        }
        if (!version2_) {
            return Refuse(line, "keyword " + shown + " without [Version] 2.0 first");
        }
        if (inNetworkData_ && keyword != "end") {
            return Refuse(line, "keyword " + shown + " within the network data");
        }
        // Information blocks may be repeated, so they are kept out of the set. A second [Version]
        // does not get this far: it is no longer the first line read.
        if (keyword != "begin information" && !keywordsSeen_.insert(keyword).second) {
            return Refuse(line, "a second " + shown);
        }
        const bool takesNothing =
            keyword == "begin information" || keyword == "network data" || keyword == "end";
        if (takesNothing && !argument.empty()) {
            return Refuse(line, shown + " takes nothing after it");
        }
        if (keyword == "number of ports") {
            double ports = 0.0;
            if (!ReadCount(argument, ports) || ports < 1.0) {
                return Refuse(line, "[Number of Ports] needs a whole number above 0");
            }
            // Checked before the cast, so a huge count cannot overflow the int.
            if (ports > 2.0) {
                return Refuse(
                    line, EchoedValue(argument) + " ports: only one- and two-port files are read");
            }
            ports_ = static_cast<int>(ports);
        } else if (keyword == "two-port data order") {
            if (ports_ != 2) {
                return Refuse(line, "[Two-Port Data Order] belongs after [Number of Ports] 2");
            }
            // The order is checked but not stored: it only swaps the 12 and 21 values, while S11
            // comes first either way.
            const std::string order = LowerCase(argument);
            if (order != "12_21" && order != "21_12") {
                return Refuse(line, "[Two-Port Data Order] is 12_21 or 21_12");
            }
        } else if (keyword == "number of frequencies") {
            double count = 0.0;
            if (!ReadCount(argument, count) || count < 1.0) {
                return Refuse(line, "[Number of Frequencies] needs a whole number above 0");
            }
            // Bounds the count before it is cast. The line is kept as well, so that [End] can
            // report a wrong count where it was declared.
            if (count > static_cast<double>(kMaxMeasurementPoints)) {
                return Refuse(line,
                              "more than " + std::to_string(kMaxMeasurementPoints) + " points");
            }
            declaredFrequencies_ = static_cast<std::size_t>(count);
            declaredLine_ = line;
        } else if (keyword == "reference") {
            if (ports_ == 0) {
                return Refuse(line, "[Reference] belongs after [Number of Ports]");
            }
            // Set before the argument is read, because ReadReferences counts it down. Two ports
            // with "[Reference] 50" leave one value wanted from the next line.
            referencesWanted_ = static_cast<std::size_t>(ports_);
            referenceLine_ = line.number;
            return ReadReferences(line, argument);
        } else if (keyword == "matrix format") {
            if (LowerCase(argument) != "full") {
                return Refuse(line, "only [Matrix Format] Full is read");
            }
        } else if (keyword == "begin information") {
            inInformation_ = true;
        } else if (keyword == "network data") {
            if (ports_ == 0 || declaredFrequencies_ == 0) {
                return Refuse(
                    line, "[Network Data] before [Number of Ports] and [Number of Frequencies]");
            }
            inNetworkData_ = true;
        } else if (keyword == "end") {
            return ReadEnd(line);
        } else {
            return Refuse(line, "unknown keyword " + shown);
        }
        return true;
    }

    bool ReadReferences(const MeasurementLine& line, std::string_view text) {
        for (const std::string_view word : BlankSeparatedWords(text)) {
            double ohm = 0.0;
            if (!ReadFiniteNumber(word, ohm) || ohm <= 0.0) {
                return Refuse(line, "[Reference] needs resistances above 0 ohm");
            }
            // Reached only when one line holds too many values; once none is wanted, Read no
            // longer sends lines here.
            if (referencesWanted_ == 0) {
                return Refuse(line, "more [Reference] values than ports");
            }
            references_.push_back(ohm);
            --referencesWanted_;
        }
        return true;
    }

    // Closes the data only if no point is half read and the number of points matches the declared
    // one. The two refusals name the line where the point began or where the count was declared,
    // not the line of [End].
    bool ReadEnd(const MeasurementLine& line) {
        if (!inNetworkData_) {
            return Refuse(line, "[End] before [Network Data]");
        }
        if (!numbers_.empty()) {
            return Refuse(pointLine_, PartialPointText());
        }
        const std::size_t points = result_.sweep.frequencyMHz.size();
        if (points != declaredFrequencies_) {
            return Refuse(declaredLine_, "[Number of Frequencies] says " +
                                             std::to_string(declaredFrequencies_) +
                                             ", the network data hold " + std::to_string(points));
        }
        ended_ = true;
        return true;
    }

    bool ReadOptionLine(const MeasurementLine& line) {
        if (optionsSeen_) {
            return Refuse(line, "a second option line");
        }
        // Points are converted as they are read, so an option line after them would leave earlier
        // and later points in different units.
        if (!result_.pointLines.empty() || inNetworkData_) {
            return Refuse(line, "the option line comes after data");
        }
        optionsSeen_ = true;
        const std::string what = ReadOptionWords(line.text.substr(1), options_);
        return what.empty() || Refuse(line, what);
    }

    // Version 1: one frequency a line, its values all on that line.
    bool ReadRow(const MeasurementLine& line) {
        // Refused on the name's port count before the columns are looked at, so the problem names
        // the real reason and not a wrong number of columns.
        if (namePorts_ > 2) {
            return Refuse(line, "a " + std::to_string(namePorts_) +
                                    "-port file: only one- and two-port files are read");
        }
        const std::vector<std::string_view> words = BlankSeparatedWords(line.text);
        std::vector<double> numbers;
        for (const std::string_view word : words) {
            if (!ReadNumber(line, word, numbers)) {
                return false;
            }
        }
        if (ports_ == 0) {
            // The first row settles the port count for the whole file. The name's extension wins;
            // without one, 9 numbers mean a two-port and any other count a one-port, so a row of 5
            // is then refused because 3 are expected.
            ports_ = namePorts_ != 0 ? namePorts_ : numbers.size() == 9 ? 2 : 1;
        }
        const std::size_t wanted = ValuesPerPoint();
        if (numbers.size() != wanted) {
            return Refuse(line, std::string(numbers.size() < wanted ? "too few" : "too many") +
                                    " columns: " + std::to_string(numbers.size()) + " where " +
                                    std::to_string(wanted) + " are expected");
        }
        return AddPoint(line, numbers);
    }

    // Version 2: the values as a stream of numbers, a frequency's values over any lines.
    bool ReadStreamedData(const MeasurementLine& line) {
        if (!inNetworkData_) {
            return Refuse(line, "data before [Network Data]");
        }
        // A line may end one point and begin the next. For a one-port, "1 0.2" followed by "0.1 2
        // 0.3 0.1" gives two points, the first numbered by the first line and the second by the
        // next.
        for (const std::string_view word : BlankSeparatedWords(line.text)) {
            if (numbers_.empty()) {
                pointLine_ = line;
            }
            if (!ReadNumber(line, word, numbers_)) {
                return false;
            }
            // Tested after each number, so the buffer never holds more than one point; emptying it
            // marks the next number as the start of a new one.
            if (numbers_.size() == ValuesPerPoint()) {
                if (!AddPoint(pointLine_, numbers_)) {
                    return false;
                }
                numbers_.clear();
            }
        }
        return true;
    }

    bool ReadNumber(const MeasurementLine& line, std::string_view word,
                    std::vector<double>& numbers) {
        double value = 0.0;
        if (!ReadFiniteNumber(word, value)) {
            return Refuse(line, Enclosed("'", word, "' is not a number"));
        }
        numbers.push_back(value);
        return true;
    }

    // Needs at least the frequency and one value pair, which both callers ensure by comparing with
    // ValuesPerPoint. For a two-port only the first pair, S11, is used. The three lists grow
    // together at the end, after the last check that can refuse.
    bool AddPoint(const MeasurementLine& line, const std::vector<double>& numbers) {
        if (ports_ == 2 && options_.parameter != Parameter::kS) {
            return Refuse(line, "a two-port's Z or Y data do not give its S11: save S parameters");
        }
        std::complex<double> value;
        if (options_.format == Format::kRealImaginary) {
            value = {numbers[1], numbers[2]};
        } else {
            // Decibels are of amplitude, hence the 20: -20 dB is a magnitude of 0.1.
            const double magnitude = options_.format == Format::kDecibelAngle
                                         ? std::pow(10.0, numbers[1] / 20.0)
                                         : numbers[1];
            // Must stay ahead of std::polar, whose result is undefined for a negative magnitude.
            // Decibel values cannot get caught here, since a power of ten is not negative.
            if (magnitude < 0.0) {
                return Refuse(line, "a negative magnitude");
            }
            value = std::polar(magnitude, numbers[2] * std::numbers::pi / 180.0);
        }
        const std::complex<double> impedance = ImpedanceOf(value);
        // An S of exactly 1 or a Y of 0, an open circuit, divides by zero in ImpedanceOf and is
        // refused here.
        if (!std::isfinite(impedance.real()) || !std::isfinite(impedance.imag())) {
            return Refuse(line, "a value that stands for no finite impedance");
        }
        result_.sweep.frequencyMHz.push_back(numbers[0] * options_.megahertzPerUnit);
        result_.sweep.impedanceOhm.push_back(impedance);
        result_.pointLines.push_back(line.number);
        return true;
    }

    // Version 1 holds Z/R and Y*R; version 2 ohms and siemens.
    std::complex<double> ImpedanceOf(std::complex<double> value) const {
        const double reference = ReferenceOhm();
        switch (options_.parameter) {
            case Parameter::kS:
                // The reflection formula solved for the impedance: S = 0.5 at 50 ohm gives 50 *
                // 1.5 / 0.5 = 150 ohm.
                return reference * (1.0 + value) / (1.0 - value);
            case Parameter::kZ:
                return version2_ ? value : value * reference;
            case Parameter::kY:
                // At 50 ohm a version 1 value of 0.5 gives 50 / 0.5 = 100 ohm, as does 0.01
                // siemens in version 2.
                return (version2_ ? 1.0 : reference) / value;
        }
        return {};
    }

    double ReferenceOhm() const {
        // [Reference] values override the option line's R. The first one is port 1's, the port
        // that S11 is measured at.
        return references_.empty() ? options_.referenceOhm : references_.front();
    }

    std::size_t ValuesPerPoint() const {
        // The frequency and a pair of numbers for each matrix element: 3 for a one-port, 9 for a
        // two-port. It needs ports_ to be set.
        return 1 + 2 * static_cast<std::size_t>(ports_) * static_cast<std::size_t>(ports_);
    }

    // Named at the line where the unfinished frequency began.
    std::string PartialPointText() const {
        return "the data end within a frequency's values: " + std::to_string(numbers_.size()) +
               " of " + std::to_string(ValuesPerPoint());
    }

    std::string_view name_;
    // The count from the file name, used for version 1 rows only; in version 2 [Number of Ports]
    // decides. 0 means that the name gives none.
    int namePorts_ = 0;
    std::string& problem_;
    bool anythingRead_ = false;
    bool version2_ = false;
    bool optionsSeen_ = false;
    Options options_;
    // 0 until [Number of Ports] or the first version 1 row sets it.
    int ports_ = 0;
    std::set<std::string> keywordsSeen_;
    std::size_t declaredFrequencies_ = 0;
    MeasurementLine declaredLine_;
    std::vector<double> references_;
    std::size_t referencesWanted_ = 0;
    std::size_t referenceLine_ = 0;
    bool inInformation_ = false;
    bool inNetworkData_ = false;
    bool ended_ = false;
    // The numbers of the version 2 point being read; empty between points.
    std::vector<double> numbers_;
    MeasurementLine pointLine_;
    NumberedSweep result_;
};

}  // namespace

int TouchstonePortsOfName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        return 0;
    }
    const std::string extension = LowerCase(name.substr(dot + 1));
    // An "s", one to three digits and a "p": the length limit keeps the sum below within an int.
    // "s12p" gives 1 * 10 + 2 = 12, while "snp" fails at its letter.
    if (extension.size() < 3 || extension.size() > 5 || extension.front() != 's' ||
        extension.back() != 'p') {
        return 0;
    }
    int ports = 0;
    for (std::size_t index = 1; index + 1 < extension.size(); ++index) {
        if (extension[index] < '0' || extension[index] > '9') {
            return 0;
        }
        ports = ports * 10 + (extension[index] - '0');
    }
    return ports;
}

// Tries the words on options that are then dropped. A "#" alone passes, while "# Freq SWR" fails
// at its first word.
bool IsOptionLine(std::string_view line) {
    Options options;
    return line.starts_with('#') && ReadOptionWords(line.substr(1), options).empty();
}

std::optional<NumberedSweep> ReadTouchstoneLines(const std::vector<MeasurementLine>& lines,
                                                 std::string_view name, std::string& problem) {
    TouchstoneParse parse(name, problem);
    for (const MeasurementLine& line : lines) {
        if (!parse.Read(line)) {
            return std::nullopt;
        }
    }
    return parse.Finish();
}

}  // namespace loopcalc

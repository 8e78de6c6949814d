// `loopcalc nec` and `loopcalc check` over real ground, against nec2c run by the test itself on
// the deck the program writes: the figures of the check over every soil, the survey of
// mounting heights row by row against single checks and nec2c, the refusals, and free space
// as it was.
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../src/simulation/svg_layout_check.h"
#include "program_run.h"
#include "support/text_lines.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

using loopcalc::e2e::Outcome;
using loopcalc::e2e::RunProgram;

namespace fs = std::filesystem;

using loopcalc::e2e::kSampleDesign;

using test_support::Fields;
using test_support::Joined;

bool IsNumber(const std::string& field) {
    return !field.empty() && field.find_first_not_of("-+0123456789.E") == std::string::npos;
}

// What nec2c printed at one frequency: the sources' voltages and currents and the pattern.
struct Nec2cFrequency {
    std::complex<double> impedanceOhm;  // 1 V over the sum of V x I of the sources
    struct Direction {
        double thetaDeg = 0.0;
        double phiDeg = 0.0;
        double rhcpPower = 0.0;  // the gain as a power ratio, 0 where there is no field
        double lhcpPower = 0.0;
    };
    std::vector<Direction> pattern;
};

// The block of nec2c's output at the frequency it prints as `printed` (1.3750E+02).
Nec2cFrequency ReadFrequency(const std::string& output, const std::string& printed) {
    Nec2cFrequency frequency;
    const std::size_t block = output.find("FREQUENCY : " + printed + " MHz");
    if (block == std::string::npos) {
        ADD_FAILURE() << "nec2c printed no frequency " << printed;
        return frequency;
    }
    const std::size_t next = output.find("FREQUENCY :", block + 1);
    std::istringstream lines(output.substr(block, next - block));
    enum class Table { kNone, kInputs, kPattern } table = Table::kNone;
    std::complex<double> sum;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("ANTENNA INPUT PARAMETERS") != std::string::npos) {
            table = Table::kInputs;
            continue;
        }
        if (line.find("RADIATION PATTERNS") != std::string::npos) {
            table = Table::kPattern;
            continue;
        }
        const std::vector<std::string> fields = Fields(line);
        if (fields.empty() || !std::all_of(fields.begin(), fields.begin() + 2, IsNumber)) {
            continue;
        }
        if (table == Table::kInputs && fields.size() == 11) {
            const std::complex<double> volts(std::stod(fields[2]), std::stod(fields[3]));
            const std::complex<double> amps(std::stod(fields[4]), std::stod(fields[5]));
            sum += volts * amps;
        } else if (table == Table::kPattern && fields.size() >= 11) {
            // E_R = (E_theta + j E_phi) / sqrt 2, E_L = (E_theta - j E_phi) / sqrt 2, as IEEE
            // defines the hands with NEC's exp(+j omega t).
            const std::size_t n = fields.size();
            const auto field = [&](std::size_t magnitude) {
                return std::polar(std::stod(fields[magnitude]),
                                  std::stod(fields[magnitude + 1]) * std::numbers::pi / 180.0);
            };
            const std::complex<double> eTheta = field(n - 4);
            const std::complex<double> ePhi = field(n - 2);
            const std::complex<double> j(0.0, 1.0);
            const double total = std::norm(eTheta) + std::norm(ePhi);
            const double gainDbi = std::stod(fields[4]);
            Nec2cFrequency::Direction direction{std::stod(fields[0]), std::stod(fields[1])};
            if (gainDbi > -999.0 && total > 0.0) {
                const double gain = std::pow(10.0, gainDbi / 10.0);
                direction.rhcpPower = gain * std::norm(eTheta + j * ePhi) / 2.0 / total;
                direction.lhcpPower = gain * std::norm(eTheta - j * ePhi) / 2.0 / total;
            }
            frequency.pattern.push_back(direction);
        }
    }
    frequency.impedanceOhm = 1.0 / sum;
    return frequency;
}

double Dbic(double power) {
    return 10.0 * std::log10(power);
}

// The mean over azimuth of each hand's power, and the lowest of the right hand, at theta.
struct AroundTheSky {
    double rhcpDbic = 0.0;
    double rhcpLowestDbic = 0.0;
    double lhcpDbic = 0.0;
};

AroundTheSky AtTheta(const Nec2cFrequency& frequency, double thetaDeg) {
    double right = 0.0;
    double left = 0.0;
    double lowest = std::numeric_limits<double>::infinity();
    int count = 0;
    for (const auto& direction : frequency.pattern) {
        if (std::abs(direction.thetaDeg - thetaDeg) < 0.01) {
            right += direction.rhcpPower;
            left += direction.lhcpPower;
            lowest = std::min(lowest, direction.rhcpPower);
            ++count;
        }
    }
    EXPECT_EQ(count, 24) << "theta " << thetaDeg;
    return {Dbic(right / count), Dbic(lowest), Dbic(left / count)};
}

double Swr(std::complex<double> impedance) {
    const double gamma = std::abs((impedance - 50.0) / (impedance + 50.0));
    return (1.0 + gamma) / (1.0 - gamma);
}

// The numbers of a flat JSON text by key (the first of each key); null is NaN.
std::map<std::string, double> JsonNumbers(const std::string& json) {
    std::map<std::string, double> numbers;
    const std::regex field("\"([a-z0-9_]+)\": (-?[0-9.]+|null)");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), field);
         it != std::sregex_iterator(); ++it) {
        const std::string value = (*it)[2].str();
        numbers.try_emplace((*it)[1].str(), value == "null" ? std::nan("") : std::stod(value));
    }
    return numbers;
}

// The rows of the survey's JSON, one line each.
std::vector<std::map<std::string, double>> SurveyRows(const std::string& json) {
    std::vector<std::map<std::string, double>> rows;
    std::istringstream lines(json);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("{\"height_m\": ") != std::string::npos) {
            rows.push_back(JsonNumbers(line));
        }
    }
    return rows;
}

class GroundE2eTest : public ::testing::Test {
  protected:
    GroundE2eTest() {
        std::string pattern = ::testing::TempDir() + "ground_e2e_XXXXXX";
        folder_ = ::mkdtemp(pattern.data());
    }
    ~GroundE2eTest() override { fs::remove_all(folder_); }

    Outcome Loopcalc(const std::string& command, const std::vector<std::string>& extra) {
        std::vector<std::string> words = {LOOPCALC_BINARY, command};
        words.insert(words.end(), kSampleDesign.begin(), kSampleDesign.end());
        words.insert(words.end(), extra.begin(), extra.end());
        return RunProgram(words);
    }

    // The deck `loopcalc nec` writes with these options, through nec2c run here.
    std::string Nec2cOutputOf(const std::vector<std::string>& options) {
        const fs::path deck = folder_ / "ground.nec";
        const fs::path output = folder_ / "ground.out";
        std::vector<std::string> extra = options;
        extra.insert(extra.end(), {"--output", deck.string()});
        const Outcome written = Loopcalc("nec", extra);
        EXPECT_EQ(written.exitStatus, 0) << written.errors;
        const Outcome engine = RunProgram({"nec2c", "-i" + deck.string(), "-o" + output.string()});
        EXPECT_EQ(engine.exitStatus, 0) << engine.errors;
        std::ifstream file(output);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    // The JSON is valid as python3's reader takes it.
    void ExpectValidJson(const std::string& json) {
        const fs::path file = folder_ / "figures.json";
        std::ofstream(file) << json;
        const Outcome parsed = RunProgram({"python3", "-m", "json.tool", file.string()});
        EXPECT_EQ(parsed.exitStatus, 0) << parsed.errors << json;
    }

    fs::path folder_;
};

class GroundSoilE2eTest : public GroundE2eTest,
                          public ::testing::WithParamInterface<const char*> {};

// The check's figures at the centre are nec2c's own for the deck over that ground: the feed
// impedance and SWR, the zenith's hands and the 30 degree ring; no pattern below the
// horizon, and no front-to-back.
TEST_P(GroundSoilE2eTest, TheCheckOverTheSoilGivesNec2csFigures) {
    const std::vector<std::string> ground = {"--ground", "2",        "--soil",
                                             GetParam(), "--points", "3"};
    const Nec2cFrequency nec2c = ReadFrequency(Nec2cOutputOf(ground), "1.3750E+02");
    ASSERT_EQ(nec2c.pattern.size(), 19U * 24U);
    for (const auto& direction : nec2c.pattern) {
        EXPECT_LE(direction.thetaDeg, 90.0);
    }
    std::vector<std::string> options = ground;
    options.push_back("--json");
    const Outcome check = Loopcalc("check", options);
    ASSERT_EQ(check.exitStatus, 0) << check.errors;
    EXPECT_EQ(check.errors, "");
    ExpectValidJson(check.output);
    std::map<std::string, double> json = JsonNumbers(check.output);
    const std::smatch impedance = [&] {
        std::smatch match;
        std::regex_search(check.output, match,
                          std::regex("\"impedance_ohm\": \\[(-?[0-9.]+), (-?[0-9.]+)\\]"));
        return match;
    }();
    ASSERT_EQ(impedance.size(), 3U) << check.output;
    EXPECT_NEAR(std::stod(impedance[1].str()), nec2c.impedanceOhm.real(), 0.002);
    EXPECT_NEAR(std::stod(impedance[2].str()), nec2c.impedanceOhm.imag(), 0.002);
    EXPECT_NEAR(json["swr"], Swr(nec2c.impedanceOhm), 0.0002);
    const Nec2cFrequency::Direction& zenith = nec2c.pattern.front();
    ASSERT_EQ(zenith.thetaDeg, 0.0);
    EXPECT_NEAR(json["zenith_rhcp_dbic"], Dbic(zenith.rhcpPower), 0.002);
    EXPECT_NEAR(json["zenith_lhcp_dbic"], Dbic(zenith.lhcpPower), 0.002);
    const AroundTheSky ring = AtTheta(nec2c, 60.0);
    EXPECT_NEAR(json["elevation30_rhcp_dbic"], ring.rhcpDbic, 0.002);
    EXPECT_NEAR(json["elevation30_lhcp_dbic"], ring.lhcpDbic, 0.002);
    EXPECT_TRUE(std::isnan(json["front_to_back_db"])) << check.output;
    EXPECT_THAT(check.output, HasSubstr("\"front_to_back_db\": null"));
}

INSTANTIATE_TEST_SUITE_P(Soils, GroundSoilE2eTest,
                         ::testing::Values("sea", "fresh", "wet", "average", "city", "very-dry",
                                           "perfect"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                             std::string name = param.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The ground's reflection is in the figures: over a perfect plane and over the sea the
// zenith gain is not the free-space one, and it changes with the height.
TEST_F(GroundE2eTest, TheGroundChangesTheFigures) {
    const auto zenith = [&](const std::vector<std::string>& options) {
        std::vector<std::string> extra = options;
        extra.insert(extra.end(), {"--points", "3", "--json"});
        const Outcome check = Loopcalc("check", extra);
        EXPECT_EQ(check.exitStatus, 0) << check.errors;
        return JsonNumbers(check.output)["zenith_rhcp_dbic"];
    };
    const double freeSpace = zenith({});
    const double low = zenith({"--ground", "1", "--soil", "perfect"});
    const double higher = zenith({"--ground", "1.3", "--soil", "perfect"});
    EXPECT_GT(std::abs(low - freeSpace), 0.3);
    EXPECT_GT(std::abs(higher - low), 0.3);
    EXPECT_GT(std::abs(zenith({"--ground", "1", "--soil", "sea"}) - freeSpace), 0.3);
}

// Each row of the survey is the single check at that height, and its elevations are nec2c's
// for the deck over the ground at that height.
TEST_F(GroundE2eTest, TheSurveysRowsAreTheSingleChecksAtThoseHeights) {
    const Outcome survey =
        Loopcalc("check", {"--ground-heights", "1:3:1", "--soil", "wet", "--json"});
    ASSERT_EQ(survey.exitStatus, 0) << survey.errors;
    ExpectValidJson(survey.output);
    const std::vector<std::map<std::string, double>> rows = SurveyRows(survey.output);
    ASSERT_EQ(rows.size(), 3U) << survey.output;
    double bestWorst = -std::numeric_limits<double>::infinity();
    double bestHeight = 0.0;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        std::map<std::string, double> row = rows[index];
        const double height = 1.0 + static_cast<double>(index);
        ASSERT_EQ(row["height_m"], height);
        const std::string metres = std::to_string(static_cast<int>(height));
        const Outcome single =
            Loopcalc("check", {"--ground", metres, "--soil", "wet", "--points", "3", "--json"});
        ASSERT_EQ(single.exitStatus, 0) << single.errors;
        std::map<std::string, double> check = JsonNumbers(single.output);
        EXPECT_EQ(row["swr"], check["swr"]) << height;
        EXPECT_EQ(row["zenith_axial_ratio_db"], check["zenith_axial_ratio_db"]) << height;
        EXPECT_EQ(row["elevation30_rhcp_dbic"], check["elevation30_rhcp_dbic"]) << height;
        EXPECT_EQ(row["elevation30_lhcp_dbic"], check["elevation30_lhcp_dbic"]) << height;

        const Nec2cFrequency nec2c = ReadFrequency(
            Nec2cOutputOf({"--ground", metres, "--soil", "wet", "--points", "3"}), "1.3750E+02");
        double worst = std::numeric_limits<double>::infinity();
        for (const int elevation : {5, 10, 20, 30, 60}) {
            const AroundTheSky ring = AtTheta(nec2c, 90.0 - elevation);
            const std::string key = "elevation" + std::to_string(elevation);
            EXPECT_NEAR(row[key + "_rhcp_dbic"], ring.rhcpDbic, 0.002) << key << " at " << height;
            EXPECT_NEAR(row[key + "_rhcp_min_dbic"], ring.rhcpLowestDbic, 0.002)
                << key << " at " << height;
            EXPECT_NEAR(row[key + "_lhcp_dbic"], ring.lhcpDbic, 0.002) << key << " at " << height;
            if (elevation >= 10 && elevation <= 30) {
                worst = std::min(worst, ring.rhcpLowestDbic);
            }
        }
        const bool null = worst < -3.0;
        EXPECT_THAT(survey.output,
                    HasSubstr(std::string("\"low_elevation_null\": ") + (null ? "true" : "false")));
        if (worst > bestWorst) {
            bestWorst = worst;
            bestHeight = height;
        }
    }
    EXPECT_EQ(JsonNumbers(survey.output)["best_height_m"], bestHeight);
}

// The table on the terminal: a row for each height, lines of at most 80 columns, the best
// height named.
TEST_F(GroundE2eTest, TheSurveysTableFitsTheTerminal) {
    const Outcome survey = Loopcalc("check", {"--ground-heights", "1:6:0.5"});
    ASSERT_EQ(survey.exitStatus, 0) << survey.errors;
    EXPECT_EQ(survey.errors, "");
    std::istringstream lines(survey.output);
    int rows = 0;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(line.size(), 80U) << line;
        rows += std::regex_search(line, std::regex("^ +[0-9]\\.[05] +-?[0-9]")) ? 1 : 0;
    }
    EXPECT_EQ(rows, 11);
    EXPECT_THAT(survey.output, HasSubstr("over medium dry ground (average: relative"));
    EXPECT_THAT(survey.output, HasSubstr("\nBest height: "));
}

// Refused before anything runs, in one line with status 2.
TEST_F(GroundE2eTest, RefusalsGiveStatus2InOneLine) {
    const fs::path deck = folder_ / "refused.nec";
    const struct {
        const char* command;
        std::vector<std::string> extra;
        const char* message;
    } cases[] = {
        {"check", {"--ground-heights", "0:2:0.5"}, "LO must be above 0"},
        {"check", {"--ground-heights", "2:1:0.5"}, "HI must not be below LO"},
        {"check", {"--ground-heights", "1:2:0"}, "STEP must be above 0"},
        {"check", {"--ground-heights", "1:200:1"}, "more than 100 heights"},
        {"check", {"--ground-heights", "1:2:0.5", "--ground", "1"}, "--ground does not go with it"},
        {"check", {"--ground", "0.004"}, "would touch the ground"},
        {"nec", {"--ground", "0.005", "--output", deck.string()}, "would touch the ground"},
        {"nec", {"--ground", "-2", "--output", deck.string()}, "--ground \"-2\": must be above 0"},
        {"nec", {"--ground", "2", "--soil", "mud", "--output", deck.string()}, "--soil \"mud\""},
        {"check", {"--ground", "1e15"}, "--ground \"1e15\": above 1000 m: that far below"},
        {"nec", {"--ground", "1e30", "--output", deck.string()}, "above 1000 m"},
        {"check", {"--ground", "250", "--points", "3"}, "above 100 wavelengths at 123.75 MHz"},
        {"check", {"--ground-heights", "100:300:100"}, "its height 300 m is above 100 wavelengths"},
        {"check", {"--frequency", "0.001", "--ground", "2"}, "the model's wires would touch"},
        // The frequency before the ground's depth in wavelengths, which depends on it.
        {"check",
         {"--frequency", "-137.5", "--ground", "2"},
         "frequency -137.5 MHz: must be above 0 for an aerial"},
        {"check",
         {"--frequency", "-137.5", "--ground-heights", "1:2:0.5"},
         "frequency -137.5 MHz: must be above 0 for an aerial"},
        {"nec",
         {"--frequency", "-137.5", "--ground", "2", "--output", deck.string()},
         "frequency -137.5 MHz: must be above 0 for an aerial"},
        {"nec",
         {"--frequency", "0.001", "--ground", "2", "--output", deck.string()},
         "the model's wires would touch"},
    };
    for (const auto& item : cases) {
        const Outcome outcome = Loopcalc(item.command, item.extra);
        EXPECT_EQ(outcome.exitStatus, 2) << item.message;
        EXPECT_THAT(outcome.errors, StartsWith(std::string("loopcalc ") + item.command + ": "));
        EXPECT_THAT(outcome.errors, HasSubstr(item.message));
        EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), 1)
            << outcome.errors;
        EXPECT_EQ(outcome.output, "");
        EXPECT_FALSE(fs::exists(deck));
    }
}

// The segments nec2c's own segmentation data puts on the ground ("I" in the I- or I+ column).
std::vector<int> SegmentsOnTheGround(const std::string& output) {
    std::vector<int> segments;
    const std::size_t table = output.find("SEGMENTATION DATA");
    std::istringstream lines(output.substr(table == std::string::npos ? output.size() : table));
    for (std::string line;
         std::getline(lines, line) && line.find("DATA CARD") == std::string::npos;) {
        const std::vector<std::string> fields = Fields(line);
        if (fields.size() == 12 && std::all_of(fields.begin(), fields.end(), IsNumber) &&
            (fields[9] == fields[10] || fields[11] == fields[10])) {
            segments.push_back(std::stoi(fields[0]));
        }
    }
    return segments;
}

// At 1 kHz the segments are kilometres long. The least height the refusal names is nec2c's
// own: the deck written just above it has no end on the ground, and the same deck lowered to
// just below it has nec2c join the helix tubes' bottom ends to the ground.
TEST_F(GroundE2eTest, TheLeastHeightOfLongSegmentsIsWhereNec2cJoinsThemToTheGround) {
    const std::vector<std::string> low = {"--frequency", "0.001",  "--points",
                                          "3",           "--soil", "perfect"};
    std::vector<std::string> refusedOptions = low;
    refusedOptions.insert(refusedOptions.end(), {"--ground", "2"});
    const Outcome refused = Loopcalc("check", refusedOptions);
    EXPECT_EQ(refused.exitStatus, 2);
    EXPECT_THAT(refused.errors, Not(HasSubstr("nec2c")));
    const std::string asked = "the lowest tube centre must be more than ";
    const std::size_t at = refused.errors.find(asked);
    ASSERT_NE(at, std::string::npos) << refused.errors;
    const double least = std::stod(refused.errors.substr(at + asked.size()));

    std::vector<std::string> above = low;
    above.insert(above.end(), {"--ground", std::to_string(least * 1.001)});
    EXPECT_EQ(SegmentsOnTheGround(Nec2cOutputOf(above)), std::vector<int>{});

    // The same deck lowered by a part in 500 of the least height.
    const fs::path deck = folder_ / "ground.nec";
    std::ifstream written(deck);
    std::ostringstream lowered;
    for (std::string line; std::getline(written, line);) {
        std::vector<std::string> fields = Fields(line);
        if (line.starts_with("GW ")) {
            for (const std::size_t z : {std::size_t{5}, std::size_t{8}}) {
                fields[z] = std::to_string(std::stod(fields[z]) - least * 0.002);
            }
            line.clear();
            for (const std::string& field : fields) {
                line += (line.empty() ? "" : " ") + field;
            }
        }
        lowered << line << '\n';
    }
    written.close();
    std::ofstream(deck) << lowered.str();
    const fs::path output = folder_ / "lowered.out";
    const Outcome engine = RunProgram({"nec2c", "-i" + deck.string(), "-o" + output.string()});
    ASSERT_EQ(engine.exitStatus, 0) << engine.errors;
    std::ifstream file(output);
    const std::string printed{std::istreambuf_iterator<char>(file),
                              std::istreambuf_iterator<char>()};
    EXPECT_EQ(SegmentsOnTheGround(printed).size(), 2U);
}

// Without --ground the aerial is in free space as before: the whole sphere, the nadir, and
// the front-to-back.
TEST_F(GroundE2eTest, WithoutGroundTheAerialStaysInFreeSpace) {
    const Outcome deck = Loopcalc("nec", {"--points", "3"});
    ASSERT_EQ(deck.exitStatus, 0) << deck.errors;
    EXPECT_THAT(deck.output, HasSubstr("\nGE 0\nGN -1\n"));
    EXPECT_THAT(deck.output, HasSubstr("\nRP 0 37 24 1000 0 0 5 15\n"));
    EXPECT_THAT(deck.output, ::testing::Not(HasSubstr("ground")));
    const Outcome check = Loopcalc("check", {"--points", "3", "--json"});
    ASSERT_EQ(check.exitStatus, 0) << check.errors;
    EXPECT_FALSE(std::isnan(JsonNumbers(check.output)["front_to_back_db"])) << check.output;
}

// The numbers of the report's row that starts with the label, in their order.
std::vector<double> RowNumbers(const std::string& report, const std::string& label) {
    std::istringstream lines(report);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("  " + label)) {
            std::vector<double> numbers;
            for (const std::string& field : Fields(line.substr(2 + label.size()))) {
                if (IsNumber(field) && field != "-") {
                    numbers.push_back(std::stod(field));
                }
            }
            return numbers;
        }
    }
    ADD_FAILURE() << "no row " << label << " in\n" << report;
    return {};
}

// The report over ground names the ground and the height, gives nec2c's gains at every
// elevation of the check, the horizon as nec2c finds it, and no front-to-back nor nadir.
TEST_F(GroundE2eTest, TheReportOverGroundSaysWhereAndGivesNec2csLowElevations) {
    const struct {
        const char* soil;
        const char* where;
    } cases[] = {
        {"average",
         "over medium dry ground (average: relative permittivity 15, conductivity 0.002 S/m), "
         "the lowest tube centre 2.5 m above it, copper tube, 3 frequencies"},
        {"perfect",
         "over a perfectly conducting plane (perfect), the lowest tube centre 2.5 m above it"},
    };
    for (const auto& item : cases) {
        const std::vector<std::string> ground = {"--ground", "2.5",      "--soil",
                                                 item.soil,  "--points", "3"};
        const Nec2cFrequency nec2c = ReadFrequency(Nec2cOutputOf(ground), "1.3750E+02");
        const Outcome check = Loopcalc("check", ground);
        ASSERT_EQ(check.exitStatus, 0) << check.errors;
        const std::string& report = check.output;
        EXPECT_THAT(Joined(report), HasSubstr(std::string("Simulated by nec2c ") + item.where));
        EXPECT_THAT(report, Not(HasSubstr("free space")));
        EXPECT_THAT(report, Not(HasSubstr("ront-to-back,")));
        EXPECT_THAT(report, Not(HasSubstr("against nadir")));
        EXPECT_THAT(report, Not(HasSubstr("999")));
        // The lobe's verdict without a front-to-back: the line ends at its direction.
        EXPECT_TRUE(std::regex_search(
            report, std::regex("\n  Main lobe: up, RHCP strongest at (the zenith|theta [0-9]+ "
                               "deg)\\.\n")))
            << report;
        for (const int elevation : {5, 10, 20, 30, 60}) {
            const AroundTheSky ring = AtTheta(nec2c, 90.0 - elevation);
            const std::string at = std::to_string(elevation) + " deg elevation, ";
            const std::vector<double> mean = RowNumbers(report, at + "mean");
            ASSERT_EQ(mean.size(), 2U) << at;
            EXPECT_NEAR(mean[0], ring.rhcpDbic, 0.0051) << item.soil << " " << at;
            EXPECT_NEAR(mean[1], ring.lhcpDbic, 0.0051) << item.soil << " " << at;
            const std::vector<double> lowest = RowNumbers(report, at + "lowest");
            ASSERT_EQ(lowest.size(), 2U) << at;
            EXPECT_NEAR(lowest[0], ring.rhcpLowestDbic, 0.0051) << item.soil << " " << at;
        }
        // Over a lossy ground nec2c has no field at all at the horizon; over a perfect plane
        // it has.
        double horizonPower = 0.0;
        for (const auto& direction : nec2c.pattern) {
            if (direction.thetaDeg == 90.0) {
                horizonPower += direction.rhcpPower + direction.lhcpPower;
            }
        }
        if (std::string(item.soil) == "perfect") {
            ASSERT_GT(horizonPower, 0.0);
            const std::vector<double> horizon = RowNumbers(report, "Horizon, mean over azimuth");
            ASSERT_EQ(horizon.size(), 2U);
            EXPECT_NEAR(horizon[0], AtTheta(nec2c, 90.0).rhcpDbic, 0.0051);
        } else {
            ASSERT_EQ(horizonPower, 0.0);
            EXPECT_THAT(report, HasSubstr("  Horizon, mean over azimuth  no field (the ground's "
                                          "reflection cancels it)\n"));
        }
    }
}

// The JSON over ground: the ground as given, the front-to-back and the fieldless horizon null.
TEST_F(GroundE2eTest, TheJsonOverGroundNamesTheGround) {
    const Outcome check =
        Loopcalc("check", {"--ground", "1.5", "--soil", "wet", "--points", "3", "--json"});
    ASSERT_EQ(check.exitStatus, 0) << check.errors;
    ExpectValidJson(check.output);
    EXPECT_THAT(check.output,
                HasSubstr("\n  \"ground\": {\"height_m\": 1.5, \"soil\": \"wet\", "
                          "\"relative_permittivity\": 30, \"conductivity_s_per_m\": 0.01},\n"));
    for (const char* key :
         {"front_to_back_db", "front_to_back_rhcp_db", "horizon_rhcp_dbic", "horizon_lhcp_dbic"}) {
        EXPECT_THAT(check.output, HasSubstr("\n  \"" + std::string(key) + "\": null,\n")) << key;
    }
    const Outcome freeSpace = Loopcalc("check", {"--points", "3", "--json"});
    ASSERT_EQ(freeSpace.exitStatus, 0) << freeSpace.errors;
    EXPECT_THAT(freeSpace.output, Not(HasSubstr("\"ground\"")));
}

// The real program's picture over ground: the pattern above the ground line, no text over
// another or over a curve.
TEST_F(GroundE2eTest, ThePictureOverGroundStandsOnTheGroundLine) {
    const fs::path picture = folder_ / "ground.svg";
    const Outcome check = Loopcalc("check", {"--ground", "3", "--svg", picture.string()});
    ASSERT_EQ(check.exitStatus, 0) << check.errors;
    std::ifstream file(picture);
    const std::string svg{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_THAT(svg, HasSubstr(">medium dry ground (average), 3 m below the lowest tube<"));
    EXPECT_THAT(svg, Not(HasSubstr(">nadir<")));
    const auto curves = loopcalc::svg_layout::Curves(svg);
    ASSERT_EQ(curves.size(), 4U);
    for (std::size_t curve = 2; curve < 4; ++curve) {
        ASSERT_EQ(curves[curve].size(), 19U + 18U);
        for (const auto& point : curves[curve]) {
            EXPECT_LE(point.y, 330.0);
        }
    }
    loopcalc::svg_layout::ExpectTextClearOfTextAndCurves(svg, 1000.0, 660.0);
}

}  // namespace

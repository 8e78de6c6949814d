/*
 * Writes a design check as one JSON object, with the figures taken from DesignCheck and the
 * design, build and wording from CheckSubject. CheckJson writes the fields in a fixed order and
 * calls the small formatters for rounding, so that a quantity has the same precision wherever it
 * appears; nested lists and objects are built as strings first and then set in as field values.
 * Gains without a meaningful value become null, while the ground and tune objects are left out
 * altogether when they do not apply.
 */
#include "simulation/check_json.h"

#include <cstddef>
#include <sstream>

#include "simulation/build_text.h"
#include "simulation/figure_text.h"
#include "simulation/ground.h"
#include "simulation/json_text.h"
#include "simulation/radiation_figures.h"

namespace loopcalc {
namespace {

using json::Integer;
using json::Number;
using json::ObjectWriter;
using json::Pair;
using json::Text;
using json::TwelveDigitNumber;

// Frequencies to the kHz and a tenth, ohms and dB to a thousandth, SWR to 4 places.
std::string Mhz(double value) {
    return Number(value, 4);
}
std::string Ohm(double value) {
    return Number(value, 3);
}
std::string Db(double value) {
    return Number(value, 3);
}
std::string Swr(double value) {
    return Number(value, 4);
}
// Builds the array by hand, one sweep point to a line, with the brackets indented to suit a field
// of the outermost object.
std::string SweepList(const DesignCheck& check) {
    std::ostringstream out;
    out << "[";
    for (std::size_t index = 0; index < check.sweep.size(); ++index) {
        const SweepFigures& point = check.sweep[index];
        // The separator goes before each entry, not after it, so the last one has no trailing
        // comma, which JSON forbids.
        out << (index == 0 ? "\n" : ",\n") << "    {\"frequency_mhz\": " << Mhz(point.frequencyMHz)
            << ", \"r_ohm\": " << Ohm(point.impedanceOhm.real())
            << ", \"x_ohm\": " << Ohm(point.impedanceOhm.imag()) << ", \"swr\": " << Swr(point.swr)
            << ", \"zenith_rhcp_dbic\": " << CircularGainJson(point.zenith.rhcpDbic, point.zenith)
            << ", \"zenith_lhcp_dbic\": " << CircularGainJson(point.zenith.lhcpDbic, point.zenith)
            << "}";
    }
    out << "\n  ]";
    return out.str();
}

// Written at an indent of two spaces because the object is a field of the outermost one. The count
// in checks is the length of the steps list, so the two cannot disagree.
std::string TuneObject(const TuneOutcome& tune, const CheckSubject& subject) {
    std::ostringstream out;
    ObjectWriter object(out, "  ");
    object.Field("target", Text(tune.target == TuneTarget::kSwr ? "swr" : "axial_ratio"));
    object.Field("converged", tune.converged ? "true" : "false");
    object.Field("frequency_to_enter_mhz", Mhz(static_cast<double>(tune.enteredMHz)));
    object.Field("checks", Integer(static_cast<long long>(tune.steps.size())));
    std::string steps = "[";
    for (std::size_t index = 0; index < tune.steps.size(); ++index) {
        steps += (index == 0 ? "" : ", ") + std::string("{\"entered_mhz\": ") +
                 Mhz(static_cast<double>(tune.steps[index].enteredMHz)) +
                 ", \"found_mhz\": " + Mhz(tune.steps[index].foundMHz) + "}";
    }
    object.Field("steps", steps + "]");
    // Works on a copy with only the centre frequency replaced, so the command line given
    // reproduces the tuned design while the design object of the report keeps the values the
    // subject came with.
    DesignParameters tuned = subject.parameters;
    tuned.centreFrequencyMHz = tune.enteredMHz;
    object.Field("sheet_command", Text(SheetCommandLine(tuned, subject.build)));
    object.Close();
    return out.str();
}

// The ground as --soil names it; a perfect conductor has no permittivity nor conductivity.
std::string GroundObject(const GroundPlacement& ground) {
    const Soil& soil = ground.soil;
    std::ostringstream out;
    out << "{\"height_m\": " << TwelveDigitNumber(ground.heightMetres)
        << ", \"soil\": " << Text(std::string(soil.name)) << ", \"relative_permittivity\": "
        << (soil.perfect ? "null" : TwelveDigitNumber(soil.relativePermittivity))
        << ", \"conductivity_s_per_m\": "
        << (soil.perfect ? "null" : TwelveDigitNumber(soil.conductivitySPerM)) << "}";
    return out.str();
}

}  // namespace

// Gives null in two cases: no field at all, marked by a value at or below kNoFieldDbi, and a gain
// that Resolved does not accept beside the rest of its CircularGain. The sweep and the zenith
// fields share this rule.
std::string CircularGainJson(double dbic, const CircularGain& gain) {
    return dbic <= kNoFieldDbi || !Resolved(dbic, gain) ? "null" : Db(dbic);
}

void ElevationFields(ObjectWriter& object, const DesignCheck& check) {
    for (const ElevationGains& at : check.elevations) {
        // The elevation is part of the key itself, so changing which elevations a check holds
        // changes the keys that readers of the JSON see.
        const std::string key = "elevation" + std::to_string(at.elevationDeg);
        object.Field(key + "_rhcp_dbic", Db(at.gain.rhcpDbic));
        object.Field(key + "_rhcp_min_dbic", Db(at.gain.rhcpLowestDbic));
        object.Field(key + "_lhcp_dbic", Db(at.gain.lhcpDbic));
        object.Field(key + "_lhcp_min_dbic", Db(at.gain.lhcpLowestDbic));
    }
}

std::string CheckJson(const DesignCheck& check, const CheckSubject& subject,
                      const TuneOutcome* tune) {
    std::ostringstream out;
    ObjectWriter object(out, "");
    object.Field("format_version", Integer(json::kFormatVersion));
    object.Field("design", json::DesignObject(subject.parameters, "  "));
    object.Field("build", BuildJson(subject.build, "  "));
    object.Field("centre_frequency_mhz", Mhz(check.centreMHz));
    object.Field("sense", Text(check.sense == TwistSense::kRightHand ? "rhcp" : "lhcp"));
    object.Field("line_ohm", Ohm(check.lineOhm));
    object.Field("impedance_ohm",
                 Pair(Ohm(check.impedanceOhm.real()), Ohm(check.impedanceOhm.imag())));
    object.Field("swr", Swr(check.swr));
    object.Field("min_swr", Swr(check.lowestSwr.value));
    object.Field("min_swr_frequency_mhz", Mhz(check.lowestSwr.frequencyMHz));
    // The band is a low and high pair, or null when the check found none; the key is there in both
    // cases.
    object.Field("swr_below_2_mhz",
                 check.swrBelow2 ? Pair(Mhz(check.swrBelow2->lowMHz), Mhz(check.swrBelow2->highMHz))
                                 : std::string("null"));
    object.Field("best_axial_ratio_db", Db(check.bestAxialRatio.value));
    object.Field("best_axial_ratio_frequency_mhz", Mhz(check.bestAxialRatio.frequencyMHz));
    object.Field("zenith_rhcp_dbic", CircularGainJson(check.zenith.rhcpDbic, check.zenith));
    object.Field("zenith_lhcp_dbic", CircularGainJson(check.zenith.lhcpDbic, check.zenith));
    object.Field("zenith_axial_ratio_db", Db(check.zenith.axialRatioDb));
    ElevationFields(object, check);
    // A horizon judged to have no field makes both hands null, whatever their numbers; otherwise
    // each hand is tested by itself, so one can be null while the other has a value.
    const bool noField = NoFieldAtHorizon(check);
    const auto horizon = [&](double dbic) {
        return noField || dbic <= kNoFieldDbi ? "null" : Db(dbic);
    };
    object.Field("horizon_rhcp_dbic", horizon(check.horizon.rhcpDbic));
    object.Field("horizon_lhcp_dbic", horizon(check.horizon.lhcpDbic));
    object.Field("front_to_back_db", Db(check.frontToBackDb));
    // The key follows the sense: a right-hand check writes front_to_back_rhcp_db and a left-hand
    // one front_to_back_lhcp_db, never both. A reader has to pick the key by the sense field.
    object.Field(
        check.sense == TwistSense::kRightHand ? "front_to_back_rhcp_db" : "front_to_back_lhcp_db",
        Db(check.frontToBackCircularDb));
    object.Field("sense_as_asked", check.senseAsAsked ? "true" : "false");
    object.Field("main_lobe_up", check.mainLobeUp ? "true" : "false");
    object.Field("main_lobe_theta_deg", Number(check.mainLobeThetaDeg, 1));
    object.Field("main_lobe_dbic", Db(check.mainLobeDbic));
    // Without a ground the key is missing, not null, so readers have to test for its presence;
    // tune below behaves the same way when the pointer is null.
    if (check.ground) {
        object.Field("ground", GroundObject(*check.ground));
    }
    object.Field("twist", Text(subject.twistWords));
    object.Field("feed", Text(subject.feedWords));
    object.Field("conventions", Text(CheckConventions(check)));
    object.Field("sweep", SweepList(check));
    if (tune != nullptr) {
        object.Field("tune", TuneObject(*tune, subject));
    }
    object.Close();
    // The newline comes after the closed object, so the result is a complete text that can be
    // written out as it is.
    out << '\n';
    return out.str();
}

}  // namespace loopcalc

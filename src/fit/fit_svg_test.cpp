/*
 * Draws the picture twice from made-up data, with and without the measured phase, and checks the
 * SVG's texts, its number of curves and its layout. SamplePicture fills FitSvg's three arguments
 * from one resonance formula, with the fitted, design and measured resonances at slightly
 * different frequencies. The test then reads the curves back from the SVG and counts on the Smith
 * chart's being the last of them.
 */
#include "fit/fit_svg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "design/sample_design.h"
#include "measurement/feed_line.h"
#include "simulation/check_svg.h"
#include "simulation/svg_layout_check.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;

// A series resonance at `resonanceMHz`, Q 8, 45 ohm: a loop's curve round the Smith chart.
std::complex<double> Resonance(double frequencyMHz, double resonanceMHz) {
    // Zero at resonance, where the impedance is the bare 45 ohm. At 137.5 MHz with the resonance
    // at 135 MHz it is about 0.037, which gives some 13 ohm of reactance.
    const double detuning = frequencyMHz / resonanceMHz - resonanceMHz / frequencyMHz;
    return {45.0, 45.0 * 8.0 * detuning};
}

struct Picture {
    FitFindings findings;
    FitSubject subject;
    MeasuredReflections measured;
};

Picture SamplePicture(bool phaseKnown) {
    Picture picture;
    SweepFit& fit = picture.findings.fit;
    fit.factors = {1.0201, 0.9851};
    fit.inductanceH = 7.9e-9;
    fit.residualRms = 0.0029;
    fit.explained = true;
    fit.modelSweep = {123.75, 151.25, 31};
    for (int index = 0; index < fit.modelSweep.points; ++index) {
        const double frequency = fit.modelSweep.FrequencyMHz(index);
        fit.fittedImpedanceOhm.push_back(Resonance(frequency, 135.0));
        fit.designImpedanceOhm.push_back(Resonance(frequency, 137.5));
    }
    // 121 measured points against the model's 31, over the same 123.75 to 151.25 MHz: the two
    // lists differ in length, so each curve needs its own frequencies.
    for (int index = 0; index < 121; ++index) {
        const double frequency = 123.75 + index * 27.5 / 120.0;
        picture.measured.frequencyMHz.push_back(frequency);
        const std::complex<double> gamma = ReflectionOf(Resonance(frequency, 135.1), 50.0);
        // Without phase only the magnitude is kept, as a real number, which is the form
        // ReflectionsWithinBand gives an SWR table.
        picture.measured.reflection.push_back(phaseKnown ? gamma
                                                         : std::complex<double>(std::abs(gamma)));
    }
    picture.measured.phaseKnown = phaseKnown;
    DesignCheck& asBuilt = picture.findings.asBuilt;
    for (int index = 0; index < 41; ++index) {
        SweepFigures point;
        point.frequencyMHz = 123.75 + index * 0.6875;
        // The samples miss the minimum: the nearest, at 138.1875 MHz, has 0.075 dB, while
        // bestAxialRatio below puts 0 dB at 138 MHz.
        point.zenith.axialRatioDb = std::abs(point.frequencyMHz - 138.0) * 0.4;
        asBuilt.sweep.push_back(point);
    }
    asBuilt.bestAxialRatio = {138.0, 0.0, true, false};
    picture.subject.parameters = SampleDesignParameters();
    picture.subject.centreMHz = 137.5;
    picture.subject.file = "built.s1p";
    return picture;
}

TEST(FitSvgTest, ThreeSwrCurvesTheAxialRatioAndASmithChartWithTextsClearOfThem) {
    for (const bool phaseKnown : {true, false}) {
        const Picture picture = SamplePicture(phaseKnown);
        const std::string svg = FitSvg(picture.findings, picture.subject, picture.measured);
        svg_layout::ExpectTextClearOfTextAndCurves(svg, kSvgWidth, kSvgHeight);
        const auto curves = svg_layout::Curves(svg);
        // SWR: design, measured, fitted; the axial ratio; the Smith chart: design, (measured,)
        // fitted.
        EXPECT_EQ(curves.size(), phaseKnown ? 7U : 6U);
        EXPECT_THAT(svg, HasSubstr("small loop 1.0201, large loop 0.9851, feed 7.9 nH"));
        EXPECT_THAT(svg, HasSubstr("<title>Fit of built.s1p to the design: 10 mm tube"));
        EXPECT_THAT(svg, HasSubstr("clip-path=\"url(#smith)\""));
        // The Smith chart's curves stay on its disc.
        for (std::size_t curve = curves.size() - (phaseKnown ? 3 : 2); curve < curves.size();
             ++curve) {
            for (const svg_layout::Point& point : curves[curve]) {
                EXPECT_LE(std::hypot(point.x - kPolarCentreX, point.y - kPolarCentreY),
                          kPolarRadius + 0.1);
            }
        }
    }
}

}  // namespace
}  // namespace loopcalc

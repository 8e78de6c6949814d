#include "templates/pack_assembly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "console/statement.h"
#include "design/sample_design.h"
#include "templates/tiling.h"

namespace loopcalc {
namespace {

struct Point3 {
    double x, y, z;
};

PackInputs InputsOf(const DesignParameters& parameters, float tubeMm, TwistSense sense) {
    PackInputs inputs;
    inputs.parameters = parameters;
    inputs.tubeMm = tubeMm;
    DirectRunner runner;
    inputs.design = ComputeHelixDesign(parameters, runner);
    inputs.sheet = DesignSheetFigures(parameters, inputs.design);
    inputs.sense = sense;
    inputs.paper = kA4Paper;
    auto model =
        BuildNecModel(parameters, sense,
                      CentredSweep(static_cast<double>(parameters.centreFrequencyMHz), 0.0, 1));
    inputs.model = std::get<NecModel>(model);
    return inputs;
}

DesignParameters Changed(float tubeMm, float frequencyMHz, float aspect, float deviation) {
    DesignParameters parameters = SampleDesignParameters();
    parameters.tubeSizeText = std::to_string(static_cast<int>(tubeMm));
    parameters.centreFrequencyMHz = frequencyMHz;
    parameters.aspectRatio = aspect;
    parameters.deviationPercent = deviation;
    return parameters;
}

// The point `along` the polyline from its first point.
Point3 Along(const std::vector<Point3>& line, double along) {
    for (std::size_t index = 1; index < line.size(); ++index) {
        const Point3& p = line[index - 1];
        const Point3& q = line[index];
        const double span = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) +
                                      (q.z - p.z) * (q.z - p.z));
        if (along <= span || index + 1 == line.size()) {
            const double part = along / span;
            return {p.x + part * (q.x - p.x), p.y + part * (q.y - p.y), p.z + part * (q.z - p.z)};
        }
        along -= span;
    }
    return line.back();
}

double Length(const std::vector<Point3>& line) {
    double length = 0.0;
    for (std::size_t index = 1; index < line.size(); ++index) {
        length += std::hypot(line[index].x - line[index - 1].x, line[index].y - line[index - 1].y,
                             line[index].z - line[index - 1].z);
    }
    return length;
}

// A tube bent numerically to each bend page's drawn curve and lifted out of its plane as the
// side view shows, then cut the page's inset in from each elbow centre: its cut ends stand
// apart by the page's finished-shape check within 0.5 mm, for both hands and three designs.
// The sheet's rule, bent likewise (its arc, each end lifted evenly), does not meet it.
TEST(PackAssemblyTest, ATubeBentAsDrawnMeetsTheFinishedShapeCheck) {
    const struct {
        const char* name;
        DesignParameters parameters;
        float tubeMm;
    } designs[] = {
        {"sample", SampleDesignParameters(), 10.0F},
        {"22 mm at 50.2 MHz", Changed(22.0F, 50.2F, 1.45F, 3.27F), 22.0F},
        {"flat, 435 MHz", Changed(10.0F, 435.0F, 0.5F, 8.0F), 10.0F},
    };
    for (const auto& design : designs) {
        for (const TwistSense sense : {TwistSense::kRightHand, TwistSense::kLeftHand}) {
            SCOPED_TRACE(std::string(design.name) +
                         (sense == TwistSense::kRightHand ? ", rhcp" : ", lhcp"));
            const auto made =
                AssembleTemplatePack(InputsOf(design.parameters, design.tubeMm, sense));
            ASSERT_TRUE(std::holds_alternative<TemplatePack>(made));
            const TemplatePack& pack = std::get<TemplatePack>(made);
            ASSERT_EQ(pack.bends.size(), 2U);
            for (const BendTemplate& bend : pack.bends) {
                SCOPED_TRACE(bend.loopName);
                std::vector<Point3> bent;
                for (const BendPoint& point : bend.tube) {
                    bent.push_back({point.acrossMm, point.downMm, point.liftMm});
                }
                const double length = Length(bent);
                const Point3 one = Along(bent, bend.cutInsetMm);
                const Point3 other = Along(bent, length - bend.cutInsetMm);
                const double apart = std::hypot(one.x - other.x, one.y - other.y, one.z - other.z);
                ASSERT_TRUE(bend.cutEndsApartText.ends_with(" mm"));
                const double printed = std::stod(bend.cutEndsApartText);
                EXPECT_NEAR(apart, printed, 0.5);
                // The tube drawn is the sheet's helix length long, to a tenth of a mm.
                EXPECT_NEAR(length, bend.helixLengthMm, 0.1);
                // Bent to the sheet's rule instead: its arc, the ends lifted evenly.
                const double r = bend.formedRadiusMm;
                const double half = bend.helixLengthMm / r / 2.0;
                const double lift = std::stod(bend.endLiftText);
                const double inset = bend.cutInsetMm / r;
                const double keptHalf = half - inset;
                const double ruled =
                    std::hypot(2.0 * r * std::sin(keptHalf), 2.0 * lift * keptHalf / half);
                if (std::string(design.name) != "flat, 435 MHz") {
                    EXPECT_GT(std::abs(ruled - printed), 0.5) << ruled;
                }
            }
        }
    }
}

// The bend page's figures: the model's to a tenth of a millimetre, the sheet's as the sheet
// prints them.
TEST(PackAssemblyTest, TheBendCarriesTheModelsFiguresAndTheSheetsRule) {
    const auto made =
        AssembleTemplatePack(InputsOf(SampleDesignParameters(), 10.0F, TwistSense::kRightHand));
    ASSERT_TRUE(std::holds_alternative<TemplatePack>(made));
    const BendTemplate& small = std::get<TemplatePack>(made).bends[0];
    EXPECT_EQ(small.curvatureRadiusText, "333.0 mm");
    EXPECT_EQ(small.modelLiftText, "69.6 mm");
    EXPECT_EQ(small.radiusText, "340.1801 mm (13.39292 in)");
    EXPECT_EQ(small.endLiftText, "80.19046 mm (3.157105 in)");
    EXPECT_EQ(small.helixLengthText, "768.7253 mm (30.26478 in)");
}

}  // namespace
}  // namespace loopcalc

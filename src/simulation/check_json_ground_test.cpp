// The check's JSON over ground: the ground it stood over, and null where the ground leaves no
// figure (front-to-back, the horizon over a lossy ground).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "simulation/check_fixtures.h"
#include "simulation/check_json.h"
#include "simulation/figure_text.h"

namespace loopcalc {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Each expected object is matched with the newline and two blanks before its key and the newline
// after its comma, so it must fill a whole line of the text: an added member, another order of
// members or a different number form fails. Heights print in their shortest form, 2.0 as 2 and
// 1.25 as 1.25. A perfect ground keeps both constant keys with null, so a script can read the same
// keys for every soil.
TEST(CheckJsonGroundTest, TheGroundIsNamedWithItsConstants) {
    const struct {
        const char* soil;
        double height;
        const char* object;
    } cases[] = {
        {"average", 2.0,
         R"("ground": {"height_m": 2, "soil": "average", "relative_permittivity": 15, )"
         R"("conductivity_s_per_m": 0.002},)"},
        {"very-dry", 1.25,
         R"("ground": {"height_m": 1.25, "soil": "very-dry", "relative_permittivity": 3, )"
         R"("conductivity_s_per_m": 0.0001},)"},
        {"perfect", 3.0,
         R"("ground": {"height_m": 3, "soil": "perfect", "relative_permittivity": null, )"
         R"("conductivity_s_per_m": null},)"},
    };
    for (const auto& item : cases) {
        const std::string json =
            CheckJson(HandMadeCheckOverGround(item.soil, item.height), HandMadeSubject());
        EXPECT_THAT(json, HasSubstr(std::string("\n  ") + item.object + "\n")) << json;
    }
}

TEST(CheckJsonGroundTest, InFreeSpaceThereIsNoGround) {
    const std::string json = CheckJson(HandMadeCheck(PlausibleFields), HandMadeSubject());
    EXPECT_THAT(json, Not(HasSubstr("\"ground\"")));
    // The conventions text follows the same switch as the ground object: without a ground
    // CheckConventions picks the front-to-back wording, which speaks of the nadir.
    EXPECT_THAT(json, HasSubstr("is the total power gain at the zenith over that at the nadir"));
}

TEST(CheckJsonGroundTest, FrontToBackIsNullAndTheElevationsAreGiven) {
    const DesignCheck check = HandMadeCheckOverGround("wet", 2.0);
    const std::string json = CheckJson(check, HandMadeSubject());
    EXPECT_THAT(json, HasSubstr("\n  \"front_to_back_db\": null,\n"));
    EXPECT_THAT(json, HasSubstr("\n  \"front_to_back_rhcp_db\": null,\n"));
    for (const int elevation : kCheckElevationsDeg) {
        const MeanCircularGain& gain = GainsAtElevation(check, elevation);
        const std::string key = "\n  \"elevation" + std::to_string(elevation);
        // The expected number is formatted from the same check that was written, so this pins
        // which field goes under which key and its three decimals, not the fixture's figures.
        EXPECT_THAT(json, HasSubstr(key + "_rhcp_dbic\": " + Fixed(gain.rhcpDbic, 3) + ",\n"));
        EXPECT_THAT(json,
                    HasSubstr(key + "_rhcp_min_dbic\": " + Fixed(gain.rhcpLowestDbic, 3) + ",\n"));
        EXPECT_THAT(json, HasSubstr(key + "_lhcp_dbic\": " + Fixed(gain.lhcpDbic, 3) + ",\n"));
    }
    EXPECT_THAT(json, HasSubstr(GroundConvention()));
    EXPECT_THAT(json, Not(HasSubstr("over that at the nadir")));
    EXPECT_THAT(json, Not(HasSubstr("nan")));
}

// No field at the horizon over a lossy ground is no gain, not -999.99 dBic; over a perfect
// plane the horizon has its figures.
TEST(CheckJsonGroundTest, TheHorizonWithoutFieldIsNull) {
    const std::string lossy = CheckJson(HandMadeCheckOverGround("city", 2.0), HandMadeSubject());
    EXPECT_THAT(lossy, HasSubstr("\n  \"horizon_rhcp_dbic\": null,\n"));
    EXPECT_THAT(lossy, HasSubstr("\n  \"horizon_lhcp_dbic\": null,\n"));
    // The digits are searched for in the whole text, so the no-field marker may not slip out under
    // another key either.
    EXPECT_THAT(lossy, Not(HasSubstr("999")));

    const DesignCheck perfect = HandMadeCheckOverGround("perfect", 2.0);
    const std::string json = CheckJson(perfect, HandMadeSubject());
    EXPECT_THAT(
        json, HasSubstr("\n  \"horizon_rhcp_dbic\": " + Fixed(perfect.horizon.rhcpDbic, 3) + ","));
    // Here the fixture is given -199.87 instead of its default. Both horizon keys must still be
    // null, so the writer may not look for the -999.99 marker alone; over a lossy ground
    // NoFieldAtHorizon also counts gains far below the main lobe as no field.
    const std::string sea = CheckJson(
        HandMadeCheckOverGround("sea", 3.0, TwistSense::kRightHand, -199.87), HandMadeSubject());
    EXPECT_THAT(sea, HasSubstr("\n  \"horizon_rhcp_dbic\": null,\n"));
    EXPECT_THAT(sea, HasSubstr("\n  \"horizon_lhcp_dbic\": null,\n"));
}

}  // namespace
}  // namespace loopcalc

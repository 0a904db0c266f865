// The orange crane and the red grab arm placed beside each of the eight wrecks on the real maps: the
// stop zone's distance from the wreck, the crane's reach, the arm's bar height and its three angles.
#include <gtest/gtest.h>

#include <string>

#include "driving/map_support.h"
#include "driving/orange_relief_car_work.h"
#include "driving/pull_car_process.h"
#include "driving/red_relief_car_work.h"
#include "driving/scrap_car.h"

namespace tt {

using Height = RedReliefCarWork::BarHeight;

namespace {

struct WreckCase {
    const char* map;
    int runsBefore;        // relief runs of the map so far: the parity picks the wreck
    const char* wreck;
    float orangeStop;      // stop zone x from the wreck (the truck's own shift aside)
    int orangeReach;
    float redStop;
    Height height;
    float big, small;
    int second;
};

const WreckCase kWrecks[] = {
    {"e_03", 1, "ScrapJeep", 12.5f, 124, -4.7f, Height::High, 4.2f, 29.6f, 100},
    {"e_02", 0, "ScrapLuxuryA", 12.5f, 127, -4.5f, Height::Low, 0, 32.5f, 110},
    {"e_03", 0, "ScrapLuxuryB", 12.6f, 126, -4.4f, Height::Low, 0, 32.5f, 110},
    {"e_01", 1, "ScrapPickup", 12.7f, 124, -4.0f, Height::High, 4.2f, 29.6f, 100},
    {"e_02", 1, "ScrapSedan", 12.6f, 122, -4.5f, Height::Middle, 3.2f, 30.6f, 105},
    {"e_01", 0, "ScrapSportsA", 12.5f, 128, -4.5f, Height::Low, 0, 32.5f, 110},
    {"e_04", 0, "ScrapSportsB", 12.5f, 128, -4.5f, Height::Low, 0, 32.5f, 110},
    {"e_04", 1, "ScrapSportsC", 12.5f, 125, -4.5f, Height::Low, 0, 32.5f, 110},
};

class OrangeRedWorkTest : public MapTest {
 protected:
    // The map with this truck, the wreck of this run placed and the machine placed beside it.
    template <class Work>
    Work* Placed(const WreckCase& c, const char* truck) {
        Settings::SetInt(c.map, c.runsBefore);
        EXPECT_TRUE(LoadMap(c.map, truck));
        Work* work = spm && spm->playerTarget ? spm->playerTarget->GetComponent<Work>() : nullptr;
        EXPECT_TRUE(work);
        if (!work) return nullptr;
        Run(2.5f);
        EXPECT_TRUE(work->placed());
        return work;
    }
    float StopFromWreck() const {
        auto* pull = Find("PullCarProcess")->GetComponent<PullCarProcess>();
        ScrapCar* scrap = spm->scrapTarget->GetComponent<ScrapCar>();
        return pull->pullCarTrigger->transform().position().x - scrap->sCarBody->transform().position().x;
    }
};

}  // namespace

TEST_F(OrangeRedWorkTest, EachWreckGetsItsStopZoneReachAndBarHeight) {
    for (const WreckCase& c : kWrecks) {
        SCOPED_TRACE(c.wreck);
        if (auto* orange = Placed<OrangeReliefCarWork>(c, "orangereliefcar")) {
            EXPECT_EQ(spm->scrapTarget->name(), c.wreck);
            EXPECT_EQ(orange->bigStrutBarRote, c.orangeReach);
            EXPECT_NEAR(StopFromWreck(), c.orangeStop + orange->stopShift, 1e-3);
        }
        if (auto* red = Placed<RedReliefCarWork>(c, "redreliefcar")) {
            EXPECT_EQ(red->_barHeight, c.height);
            EXPECT_FLOAT_EQ(red->bigStrutBarRote, c.big);
            EXPECT_FLOAT_EQ(red->smallStrutbarRote, c.small);
            EXPECT_EQ(red->secondJointBarRote, c.second);
            EXPECT_NEAR(StopFromWreck(), c.redStop + red->stopShift, 1e-3);
        }
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A wreck kind outside the table: a warning, nothing placed, and the arm reaches for the height it has
// (the low one); the crane keeps its default reach.
TEST_F(OrangeRedWorkTest, AnUnknownWreckKindPlacesNothing) {
    for (const char* truck : {"orangereliefcar", "redreliefcar"}) {
        SCOPED_TRACE(truck);
        ASSERT_TRUE(LoadMap("e_01", truck));
        spm->_scrapCarStyle = static_cast<ScenePrepareManage::ScrapCarStyle>(9);
        auto* pull = Find("PullCarProcess")->GetComponent<PullCarProcess>();
        float zone = pull->pullCarTrigger->transform().position().x;
        int warned = CountLogs("none of the eight");
        Run(2.5f);
        EXPECT_EQ(CountLogs("none of the eight"), warned + 1);
        EXPECT_EQ(pull->pullCarTrigger->transform().position().x, zone);
        if (auto* red = spm->playerTarget->GetComponent<RedReliefCarWork>()) {
            EXPECT_EQ(red->_barHeight, Height::Low);
            EXPECT_FLOAT_EQ(red->bigStrutBarRote, 0);
            EXPECT_FLOAT_EQ(red->smallStrutbarRote, 32.5f);
            EXPECT_EQ(red->secondJointBarRote, 110);
        }
        if (auto* orange = spm->playerTarget->GetComponent<OrangeReliefCarWork>()) {
            EXPECT_EQ(orange->bigStrutBarRote, 125);
        }
    }
}

}  // namespace tt

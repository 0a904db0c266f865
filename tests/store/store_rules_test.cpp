// The rules of the store screens that need no scene: the gate's sums and texts, what the
// cross-promotion configuration may say and what is chosen from it, the addresses built from it, and
// the panel's clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/app.h"
#include "platform/core/random.h"
#include "platform/host/system.h"
#include "store/ad_message.h"
#include "store/ad_view.h"
#include "store/num_lock_view.h"
#include "store/rate.h"

namespace tt {
namespace {

// The fixed seed makes the 2000 draws repeatable. With a in 10..20 and b in 1..10 the sum lies in
// 11..30, and the wrong answers stay within 5 of it: for 14 + 3 the three choices are different
// numbers from 12 to 22.
TEST(NumLockViewRules, SumsAreInRangeAndTheAnswersDiffer) {
    Random::Seed(7);
    std::set<int> slots;
    for (int i = 0; i < 2000; ++i) {
        NumLockView::Sum sum = NumLockView::DrawSum();
        const int s = sum.a + sum.b;
        ASSERT_GE(sum.a, 10);
        ASSERT_LE(sum.a, 20);
        ASSERT_GE(sum.b, 1);
        ASSERT_LE(sum.b, 10);
        ASSERT_EQ(sum.answers[sum.trueSlot], s);
        std::set<int> distinct(sum.answers.begin(), sum.answers.end());
        ASSERT_EQ(distinct.size(), 3u);
        for (int answer : sum.answers) ASSERT_LE(std::abs(answer - s), 5);
        slots.insert(sum.trueSlot);
    }
    // Over the whole run the right answer has to turn up in each of the three slots, so its place
    // cannot be fixed.
    EXPECT_EQ(slots.size(), 3u);
}

// Index 0 is also the fallback: French gets it, and so does zh-Hant, since only simplified or
// plain zh selects the Chinese text at 1.
TEST(NumLockViewRules, TheInstructionFollowsTheLanguage) {
    const std::pair<const char*, int> cases[] = {{"en", 0}, {"zh-Hans", 1}, {"zh", 1}, {"zh-Hant", 0},
                                                 {"ko", 2}, {"ja", 3},      {"fr", 0}};
    for (auto [code, index] : cases) EXPECT_EQ(NumLockView::InstructionIndex(System::LanguageFromCode(code)), index) << code;
}

// Every address is a different short text, so a channel that reads its neighbour's field fails.
TEST(RateRules, EachChannelRatesOnItsOwnPage) {
    App app;
    app._RateUrlGoogleFree = "gf", app._RateUrlGooglePaid = "gp", app._RateUrlAmazonFree = "af";
    app._RateUrlAmazonPaid = "ap", app._RateUrlHuaWeiFree = "hf", app._RateUrlHuaWeiPaid = "hp", app._RateUrlApplePay = "a";
    const std::pair<ExportType, const char*> cases[] = {
        {ExportType::GoogleFree, "gf"}, {ExportType::GooglePaid, "gp"}, {ExportType::AmazonFree, "af"},
        {ExportType::AmazonPaid, "ap"}, {ExportType::HuaWeiFree, "hf"}, {ExportType::HuaWeiPaid, "hp"},
        {ExportType::ApplePay, "a"}};
    for (auto [channel, url] : cases) {
        app._ExportType = channel;
        EXPECT_EQ(RateUrlFor(app), url);
    }
}

// A document is taken or refused as a whole. Wrong types are not converted, so "1", 1.5, true and
// null all fail as Type, while missing fields are fine and {} is accepted.
TEST(AdMessageRules, HostileDocumentsAreRefusedWhole) {
    // Besides wrong types the list tries limits: 4294967296 is 2^32 and would turn into 0 if cut
    // to 32 bits, one list holds 101 numbers, one value nests 40 arrays, and the last text exceeds
    // kMaxConfigBytes because its Name alone fills that size.
    const std::pair<std::string, bool> cases[] = {
        {R"({"Type": 1, "GoogleList": [1, 2], "ADItemMessages": [{"AppID": 7, "RandomAd": true}]})", true},
        {R"({})", true},
        {R"([1, 2])", false},
        {R"("text")", false},
        {R"({"Type": "1"})", false},
        {R"({"Type": 1.5})", false},
        {R"({"Type": true})", false},
        {R"({"Type": null})", false},
        {R"({"Type": 4294967296})", false},
        {R"({"GoogleList": [1, "2"]})", false},
        {R"({"GoogleList": {"a": 1}})", false},
        {R"({"BGColor": [1, 2, 3]})", false},
        {R"({"ADItemMessages": [{"AppID": 7, "RandomAd": 1}]})", false},
        {R"({"ADItemMessages": [{"AppID": 7, "GoogleAdd": 5}]})", false},
        {R"({"ADItemMessages": [7]})", false},
        {R"({"Type": 1,)", false},
        {std::string(R"({"OthersList": )") + std::string(40, '[') + std::string(40, ']') + "}", false},
        {R"({"GoogleList": [)" + [] { std::string s; for (int i = 0; i < 101; ++i) s += (i ? "," : "") + std::to_string(i); return s; }() + "]}", false},
        {R"({"Name": ")" + std::string(ad::kMaxConfigBytes, 'x') + "\"}", false},
    };
    for (const auto& [text, good] : cases) {
        // Only the first 80 characters go into the trace, as the last case is as long as the size
        // limit.
        SCOPED_TRACE(text.substr(0, 80));
        AdMessage m;
        m.Type = 42;  // untouched by a refused document
        std::string error;
        EXPECT_EQ(ad::Read(text, m, error), good) << error;
        if (!good) {
            EXPECT_EQ(m.Type, 42);
            EXPECT_FALSE(error.empty());
        }
    }
    AdMessage m;
    std::string error;
    // Colour parts are the exception to refusal: a number out of range is clamped, here 300 to 255
    // and -4 to 0, and the document still counts as good.
    ASSERT_TRUE(ad::Read(R"({"BGColor": {"r": 300, "g": -4, "b": 10, "a": 0}})", m, error)) << error;
    EXPECT_EQ(m.BGColor.r, 255);
    EXPECT_EQ(m.BGColor.g, 0);
}

// One leading entry of our own is passed over, so {1001, 7, 9} gives 7. With two of them in front
// the result is empty, even though 9 follows.
TEST(AdMessageRules, FixedModeFeaturesTheFirstAppThatIsNotOurs) {
    const int own = 1001;
    const std::pair<std::vector<int>, std::optional<int>> cases[] = {
        {{own, 7, 9}, 7}, {{7, 9}, 7}, {{own}, std::nullopt}, {{}, std::nullopt}, {{own, own, 9}, std::nullopt}};
    for (const auto& [list, featured] : cases) EXPECT_EQ(ad::FixedFeatured(list, own), featured);
}

// Selection has two steps: RandomCandidates filters the configuration for one store family, and
// RandomPick draws from the ids that remain.
TEST(AdMessageRules, RandomModeNeverShowsOurOwnAppAndKeepsToItsMaximum) {
    AdMessage m;
    for (int id : {1001, 7, 9, 12, 15, 20}) {
        AdItemMessage item;
        item.AppID = id;
        item.RandomAd = id != 20;
        // Only the Google link is filled in, which is why the Amazon query below finds no
        // candidate.
        item.GoogleAdd = id == 15 ? "javascript:alert(1)" : "market://details?id=app" + std::to_string(id);
        m.ADItemMessages.push_back(item);
    }
    // app 20 may not be chosen, and app 15's link could never be opened
    EXPECT_EQ(ad::RandomCandidates(m, StoreFamily::Google, 1001), (std::vector<int>{7, 9, 12}));
    EXPECT_TRUE(ad::RandomCandidates(m, StoreFamily::Amazon, 1001).empty());  // no Amazon links at all
    Random::Seed(3);
    // Pairs of maximum and expected size: zero and negative maxima give an empty list, and a
    // maximum above the three candidates gives all three, up to INT32_MAX.
    const std::pair<int, size_t> cases[] = {{0, 0}, {-5, 0}, {2, 2}, {3, 3}, {INT32_MAX, 3}};
    for (auto [max, size] : cases) {
        SCOPED_TRACE(max);
        for (int round = 0; round < 20; ++round) {
            auto list = ad::RandomPick({7, 9, 12}, max);
            ASSERT_EQ(list.size(), size);
            for (int id : list) ASSERT_TRUE(id == 7 || id == 9 || id == 12);
            // A set drops repeats, so equal sizes mean that no app was picked twice.
            ASSERT_EQ(std::set<int>(list.begin(), list.end()).size(), list.size());
        }
    }
    EXPECT_TRUE(ad::RandomPick({}, 3).empty());
}

// The country matters for the Apple channel alone: CN selects C, while an empty code or US selects
// D. AmazonPaid with CN still gets A. The link depends only on the store family.
TEST(AdMessageRules, TheChannelPicksTheServerAndTheLink) {
    App app;
    app._AdUrlGoogleAmazon = "A", app._AdUrlHuaWei = "B", app._AdUrlAppleCN = "C", app._AdUrlApple = "D";
    const std::tuple<ExportType, const char*, const char*, const char*> cases[] = {
        {ExportType::GoogleFree, "", "A", "g"}, {ExportType::GooglePaid, "", "A", "g"},
        {ExportType::AmazonFree, "", "A", "am"}, {ExportType::AmazonPaid, "CN", "A", "am"},
        {ExportType::HuaWeiFree, "", "B", "h"},  {ExportType::HuaWeiPaid, "", "B", "h"},
        {ExportType::ApplePay, "CN", "C", "ap"}, {ExportType::ApplePay, "", "D", "ap"},
        {ExportType::ApplePay, "US", "D", "ap"}};
    AdItemMessage item;
    item.GoogleAdd = "g", item.AmazonAdd = "am", item.HuaWeiAdd = "h", item.AppleAdd = "ap";
    for (auto [channel, country, base, link] : cases) {
        app._CountryCode = country;
        EXPECT_EQ(ad::BaseAddress(app, FamilyOf(channel)), base);
        EXPECT_EQ(ad::StoreAddress(item, FamilyOf(channel)), link);
    }
}

// A good name becomes base + "Texture/" + name + extension, with a space or each UTF-8 byte beyond
// ASCII percent-encoded. Names with a separator, ?, #, % or a line break are refused instead of
// encoded, since they could change which address is meant; nullptr marks those cases.
TEST(AdMessageRules, PictureNamesStayInTheTextureFolder) {
    const std::string base = "https://promo.brambly.example/ad/";
    const std::pair<const char*, const char*> cases[] = {
        {"big_7", "https://promo.brambly.example/ad/Texture/big_7.jpg"},
        {"big 7", "https://promo.brambly.example/ad/Texture/big%207.jpg"},
        {"大图", "https://promo.brambly.example/ad/Texture/%E5%A4%A7%E5%9B%BE.jpg"},
        {"../AdConfig", nullptr}, {"a/b", nullptr}, {"a\\b", nullptr}, {"a?b", nullptr},
        {"a#b", nullptr},         {"a%2e", nullptr}, {"a\nb", nullptr}, {"", nullptr}};
    for (auto [name, address] : cases) {
        auto made = ad::PictureAddress(base, name, ".jpg");
        EXPECT_EQ(made.has_value(), address != nullptr) << name;
        if (address) {
            EXPECT_EQ(*made, address);
        }
    }
    // Traditional Chinese does not count as Chinese here, which agrees with the gate's instruction
    // index for zh-Hant.
    EXPECT_TRUE(ad::UsesChinese(SystemLanguage::ChineseSimplified));
    EXPECT_FALSE(ad::UsesChinese(SystemLanguage::ChineseTraditional));
}

// The expected numbers measure the screen at a width of 1024, so 2048x1536 gives the same clip as
// 1024x768. For a height of 768 and a title of 60 the area is 768 - 60 = 708 high and centred at
// -(60 + 708 / 2) = -414.
TEST(FixAdViewRules, TheScrollAreaFillsTheScreenBelowTheTitle) {
    struct Case {
        float w, h, title;
        float cy, height;
    };
    const Case cases[] = {{1024, 768, 60, -414, 708}, {2048, 1536, 60, -414, 708}, {1024, 512, 60, -286, 452},
                          {1024, 768, 0, -384, 768}};
    for (const Case& c : cases) {
        auto clip = FixAdView::ClipFor(c.w, c.h, c.title);
        ASSERT_TRUE(clip);
        EXPECT_FLOAT_EQ(clip->x, 0);
        EXPECT_FLOAT_EQ(clip->y, c.cy);
        EXPECT_FLOAT_EQ(clip->width, 2000);
        EXPECT_FLOAT_EQ(clip->height, c.height);
    }
    // With a width of zero there is no aspect ratio to work from, so no clip is returned.
    EXPECT_FALSE(FixAdView::ClipFor(0, 768, 60));
}

}  // namespace
}  // namespace tt

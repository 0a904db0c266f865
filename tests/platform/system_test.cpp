// System facts: language codes and locales, the overrides of the command line, the platform kind and
// frame rate, and the recorded host calls and analytics events.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host/system.h"

namespace tt {
namespace {

// Overrides, the frame rate and the recorded calls are static state of System, shared by all tests
// in the process. Resetting before and after each test keeps, for example, a language override
// from deciding the result of the next one.
class SystemTest : public ::testing::Test {
 protected:
    void SetUp() override { System::ResetForTests(); }
    void TearDown() override { System::ResetForTests(); }
};

TEST_F(SystemTest, LanguageCodesAndLocaleNames) {
    struct Case {
        const char* code;
        SystemLanguage language;
    };
    // The rows fix how a code is read. Case does not matter, "-" and "_" separate alike, and an
    // encoding after the dot is ignored. For Chinese the script decides first, then the region,
    // and a bare "zh" stays the general value. The language part must match as a whole: "english"
    // is unknown although it begins with "en".
    const Case cases[] = {
        {"en", SystemLanguage::English},
        {"en-US", SystemLanguage::English},
        {"C", SystemLanguage::English},
        {"POSIX", SystemLanguage::English},
        {"C.UTF-8", SystemLanguage::English},
        {"zh", SystemLanguage::Chinese},
        {"zh-Hans", SystemLanguage::ChineseSimplified},
        {"zh-CN", SystemLanguage::ChineseSimplified},
        {"zh_SG", SystemLanguage::ChineseSimplified},
        {"zh_CN.GB2312", SystemLanguage::ChineseSimplified},
        {"zh-Hant", SystemLanguage::ChineseTraditional},
        {"ZH_tw", SystemLanguage::ChineseTraditional},
        {"zh-HK", SystemLanguage::ChineseTraditional},
        {"zh-MO", SystemLanguage::ChineseTraditional},
        {"zh-Hant-CN", SystemLanguage::ChineseTraditional},  // the script wins over the region
        {"zh-Hans-HK", SystemLanguage::ChineseSimplified},
        {"ja", SystemLanguage::Japanese},
        {"ja_JP.UTF-8", SystemLanguage::Japanese},
        {"ko-KR", SystemLanguage::Korean},
        {"fr_CA", SystemLanguage::French},
        {"de", SystemLanguage::German},
        {"es-419", SystemLanguage::Spanish},
        {"pt_BR", SystemLanguage::Portuguese},
        {"ru", SystemLanguage::Russian},
        {"nb-NO", SystemLanguage::Norwegian},
        {"sr_RS@latin", SystemLanguage::Unknown},
        {"xx", SystemLanguage::Unknown},
        {"english", SystemLanguage::Unknown},
        {"", SystemLanguage::Unknown},
        {"-", SystemLanguage::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(System::LanguageFromCode(c.code), c.language)
            << "'" << c.code << "' gave " << System::LanguageName(System::LanguageFromCode(c.code));
}

TEST_F(SystemTest, LanguageOverrideWinsAndRefusesUnknownCodes) {
    // The return value tells whether the code was recognised. Only an accepted code replaces the
    // current override, as "zh-TW" does below.
    ASSERT_TRUE(System::SetLanguageOverride("ko"));
    EXPECT_EQ(System::language(), SystemLanguage::Korean);
    EXPECT_FALSE(System::SetLanguageOverride("klingon"));
    EXPECT_EQ(System::language(), SystemLanguage::Korean);  // a bad --lang changes nothing
    ASSERT_TRUE(System::SetLanguageOverride("zh-TW"));
    EXPECT_EQ(System::language(), SystemLanguage::ChineseTraditional);
}

TEST_F(SystemTest, LanguageFromTheEnvironment) {
    // The environment belongs to the whole process, so these variables are saved first and put
    // back at the end.
    const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"};
    std::vector<std::optional<std::string>> saved;
    for (const char* v : vars) {
        const char* value = std::getenv(v);
        // The value is copied, because the pointer from getenv may go stale once setenv or
        // unsetenv runs. An optional keeps "not set" apart from "set but empty", so that each can
        // be restored as it was.
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
    struct Case {
        const char *lcAll, *lang;
        SystemLanguage language;
    };
    const Case cases[] = {
        {"ja_JP.UTF-8", "fr_FR.UTF-8", SystemLanguage::Japanese},  // LC_ALL overrides LANG
        {"", "zh_TW.UTF-8", SystemLanguage::ChineseTraditional},
        {"", "C.UTF-8", SystemLanguage::English},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll) + " / " + c.lang);
        // All four are cleared, not just the two set below, so that the settings of the machine
        // running the test cannot decide a row.
        for (const char* v : vars) unsetenv(v);
        setenv("LC_ALL", c.lcAll, 1);
        setenv("LANG", c.lang, 1);
        // The reset has to come after the variables are in place, so that nothing held from the
        // previous row can answer for this one.
        System::ResetForTests();
        EXPECT_EQ(System::language(), c.language);
    }
    // This must be reached even when a row fails. The loop above therefore uses EXPECT, which
    // carries on, and not ASSERT, which would return and leave the changed variables behind.
    for (size_t i = 0; i < saved.size(); ++i) {
        if (saved[i]) setenv(vars[i], saved[i]->c_str(), 1);
        else unsetenv(vars[i]);
    }
}

TEST_F(SystemTest, PlatformOverrideAndFrameRate) {
    // The defaults: -1 stands for "no rate chosen", and the effective rate is then picked by
    // platform, 60 on the desktop.
    EXPECT_EQ(System::platform(), RuntimePlatform::Desktop);
    EXPECT_EQ(System::targetFrameRate(), -1);
    EXPECT_EQ(System::effectiveFrameRate(), 60);
    struct Case {
        const char* name;
        bool accepted;
        RuntimePlatform platform;
        bool mobile;
    };
    // The order of the rows matters: "windows" is refused and must leave the iPhone that the row
    // before it selected.
    const Case cases[] = {
        {"android", true, RuntimePlatform::Android, true},
        {"iOS", true, RuntimePlatform::IPhone, true},
        {"windows", false, RuntimePlatform::IPhone, true},  // refused: the last good one stays
        {"desktop", true, RuntimePlatform::Desktop, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The explicit string selects the overload that takes a name and can refuse it; the one
        // below takes the enum value.
        EXPECT_EQ(System::SetPlatformOverride(std::string(c.name)), c.accepted);
        EXPECT_EQ(System::platform(), c.platform);
        EXPECT_EQ(System::isMobile(), c.mobile);
    }
    System::SetPlatformOverride(RuntimePlatform::Android);
    // With no rate chosen, a mobile platform gets 30. The 60 set next wins over that default.
    EXPECT_EQ(System::effectiveFrameRate(), 30);
    System::SetTargetFrameRate(60);
    EXPECT_EQ(System::targetFrameRate(), 60);
    EXPECT_EQ(System::effectiveFrameRate(), 60);
    // Zero is not kept as a rate but goes back to "no rate chosen", read as -1.
    System::SetTargetFrameRate(0);
    EXPECT_EQ(System::targetFrameRate(), -1);
}

TEST_F(SystemTest, HostCallsAndAnalyticsAreRecorded) {
    System::CallHost("HWCheckUpdate");
    EXPECT_EQ(System::hostCalls(), (std::vector<std::string>{"HWCheckUpdate"}));

    System::LogAnalyticsEvent("Enter_splash");
    // Without the second argument the failure is used up by one call, so "Enter_title" further
    // down goes through with nothing cleared in between.
    System::SetAnalyticsFailure("service down");  // the next call only
    try {
        System::LogAnalyticsEvent("Exit_splash");
        // Reached only if the call above did not throw.
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "service down");
    }
    System::LogAnalyticsEvent("Enter_title");
    // With true the failure stays, and both "a" and "b" throw.
    System::SetAnalyticsFailure("offline", true);
    EXPECT_THROW(System::LogAnalyticsEvent("a"), std::runtime_error);
    EXPECT_THROW(System::LogAnalyticsEvent("b"), std::runtime_error);
    // Lifts the lasting failure, so "Exit_title" is recorded again.
    System::SetAnalyticsFailure("");
    System::LogAnalyticsEvent("Exit_title");
    // a failed event is not counted as sent
    EXPECT_EQ(System::analyticsEvents(), (std::vector<std::string>{"Enter_splash", "Enter_title", "Exit_title"}));
}

}  // namespace
}  // namespace tt

#pragma once
// Facts about the device the game runs on (its language, what kind of player it is, the frame rate to
// aim for), the bridge to a host application, and the analytics sink. On the desktop and headless
// builds there is no host and no analytics service: calls are recorded so tests and the console can see
// them.
#include <string>
#include <string_view>
#include <vector>

namespace tt {

enum class SystemLanguage {
    Unknown,
    English,
    Chinese,             // "zh" with nothing to tell the script
    ChineseSimplified,
    ChineseTraditional,
    Japanese,
    Korean,
    French,
    German,
    Spanish,
    Italian,
    Portuguese,
    Russian,
    Dutch,
    Polish,
    Turkish,
    Arabic,
    Hebrew,
    Greek,
    Swedish,
    Norwegian,
    Danish,
    Finnish,
    Czech,
    Hungarian,
    Romanian,
    Ukrainian,
    Thai,
    Vietnamese,
    Indonesian,
    Hindi,
};

enum class RuntimePlatform { Desktop, Android, IPhone };

class System {
 public:
    // --- language: the override (--lang CODE) if set, else the OS's, read once: LC_ALL or LC_MESSAGES
    // when set, else the OS's preferred languages, else LANG.
    static SystemLanguage language();
    // A language tag or locale name: "en", "zh-Hans", "zh_TW", "pt-BR", "ja_JP.UTF-8", "C" (English);
    // case-insensitive, "-" or "_". Chinese: script Hans / region CN, SG → simplified; script Hant /
    // region TW, HK, MO → traditional (the script wins); plain "zh" → Chinese. Unknown when unrecognised.
    static SystemLanguage LanguageFromCode(std::string_view code);
    static const char* LanguageName(SystemLanguage language);
    // False (with a warning, nothing changed) for a code that names no language; "" clears the override.
    static bool SetLanguageOverride(std::string_view code);

    // --- the kind of player: what this build was made for, unless overridden (--platform)
    static RuntimePlatform platform();
    static bool isMobile();
    static void SetPlatformOverride(RuntimePlatform platform);
    // "desktop", "android", "ios" (or "iphone"), case-insensitive; "" clears. False for anything else.
    static bool SetPlatformOverride(std::string_view name);

    // --- frame rate: -1 means the platform's default
    static int targetFrameRate();
    // 0 or less goes back to the platform's default.
    static void SetTargetFrameRate(int framesPerSecond);
    // The rate the main loop should aim for: the target, or 60 on the desktop and 30 on phones.
    static int effectiveFrameRate();

    // --- host bridge: a method of the host application, no arguments, no result
    static void CallHost(const std::string& method);
    static const std::vector<std::string>& hostCalls();

    // --- analytics
    // Records the event; throws std::runtime_error while a failure is set (see below), recording nothing.
    static void LogAnalyticsEvent(const std::string& name);
    static const std::vector<std::string>& analyticsEvents();
    // Test hook: the next call (or, with everyCall, every call) throws with `message`. "" clears it.
    static void SetAnalyticsFailure(std::string message, bool everyCall = false);

    // Back to a fresh start: no overrides, the OS language read again, empty records.
    static void ResetForTests();
};

}  // namespace tt

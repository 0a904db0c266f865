/*
 * Works out the language, platform and frame rate the game sees, and keeps in-memory records of
 * host calls and analytics events. The System methods read and write one SystemState held by S(),
 * where an empty optional means no override, or not read yet. Language text from an override, the
 * environment or SDL goes through LanguageFromCode, and the OS answer is kept after the first
 * read. A platform override feeds isMobile and, through it, the default frame rate. Nothing here
 * locks, so callers on several threads must take turns.
 */
#include "platform/host/system.h"

#include <SDL_locale.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <stdexcept>

#include "platform/core/log.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace tt {
namespace {

struct SystemState {
    std::optional<SystemLanguage> languageOverride;
    // An Unknown result is stored too, so a failed lookup is not repeated on each call to
    // language().
    std::optional<SystemLanguage> osLanguage;  // read on first use
    std::optional<RuntimePlatform> platformOverride;
    int targetFrameRate = -1;
    std::vector<std::string> hostCalls;
    std::vector<std::string> analyticsEvents;
    // Empty means no failure is set, so analyticsFailsEveryCall has no effect without a message.
    std::string analyticsFailure;
    bool analyticsFailsEveryCall = false;
};
SystemState& S() {
    static SystemState s;
    return s;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values other than EOF, so a byte above 127 has to
    // pass through unsigned char first.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct LanguageEntry {
    const char* code;  // ISO 639-1, plus the old codes some systems still report
    SystemLanguage language;
    const char* name;
};
// Several codes may share a language, such as "he" and "iw". LanguageName returns the first match,
// so rows for one language need the same name. Codes must be lower case because LanguageFromCode
// lowers its input before comparing.
constexpr LanguageEntry kLanguages[] = {
    {"en", SystemLanguage::English, "English"},
    {"zh", SystemLanguage::Chinese, "Chinese"},
    {"ja", SystemLanguage::Japanese, "Japanese"},
    {"ko", SystemLanguage::Korean, "Korean"},
    {"fr", SystemLanguage::French, "French"},
    {"de", SystemLanguage::German, "German"},
    {"es", SystemLanguage::Spanish, "Spanish"},
    {"it", SystemLanguage::Italian, "Italian"},
    {"pt", SystemLanguage::Portuguese, "Portuguese"},
    {"ru", SystemLanguage::Russian, "Russian"},
    {"nl", SystemLanguage::Dutch, "Dutch"},
    {"pl", SystemLanguage::Polish, "Polish"},
    {"tr", SystemLanguage::Turkish, "Turkish"},
    {"ar", SystemLanguage::Arabic, "Arabic"},
    {"he", SystemLanguage::Hebrew, "Hebrew"},
    {"iw", SystemLanguage::Hebrew, "Hebrew"},
    {"el", SystemLanguage::Greek, "Greek"},
    {"sv", SystemLanguage::Swedish, "Swedish"},
    {"no", SystemLanguage::Norwegian, "Norwegian"},
    {"nb", SystemLanguage::Norwegian, "Norwegian"},
    {"nn", SystemLanguage::Norwegian, "Norwegian"},
    {"da", SystemLanguage::Danish, "Danish"},
    {"fi", SystemLanguage::Finnish, "Finnish"},
    {"cs", SystemLanguage::Czech, "Czech"},
    {"hu", SystemLanguage::Hungarian, "Hungarian"},
    {"ro", SystemLanguage::Romanian, "Romanian"},
    {"uk", SystemLanguage::Ukrainian, "Ukrainian"},
    {"th", SystemLanguage::Thai, "Thai"},
    {"vi", SystemLanguage::Vietnamese, "Vietnamese"},
    {"id", SystemLanguage::Indonesian, "Indonesian"},
    {"in", SystemLanguage::Indonesian, "Indonesian"},
    {"hi", SystemLanguage::Hindi, "Hindi"},
};

// Expects the lower-case parts that follow "zh". Two passes let a script win wherever it stands:
// {"tw", "hans"} passes over "tw" in the first loop and gives ChineseSimplified.
SystemLanguage ChineseVariant(const std::vector<std::string>& subtags) {
    // the script says it outright; a region only hints
    for (const auto& t : subtags) {
        if (t == "hans" || t == "chs") return SystemLanguage::ChineseSimplified;
        if (t == "hant" || t == "cht") return SystemLanguage::ChineseTraditional;
    }
    for (const auto& t : subtags) {
        if (t == "cn" || t == "sg") return SystemLanguage::ChineseSimplified;
        if (t == "tw" || t == "hk" || t == "mo") return SystemLanguage::ChineseTraditional;
    }
    return SystemLanguage::Chinese;
}

SystemLanguage FromEnvironment(const char* variable) {
    const char* value = std::getenv(variable);
    // getenv gives null for an unset variable, so the pointer is tested before it is read. A
    // variable set to nothing counts as unset.
    return value && *value ? System::LanguageFromCode(value) : SystemLanguage::Unknown;
}

SystemLanguage ReadOsLanguage() {
    // LC_ALL and LC_MESSAGES, when set, override the rest (SDL reads only LANGUAGE and LANG on Linux)
    for (const char* var : {"LC_ALL", "LC_MESSAGES"})
        if (SystemLanguage l = FromEnvironment(var); l != SystemLanguage::Unknown) return l;
    // The list ends with an entry whose language is null. The first entry the code table knows
    // wins, so an unsupported first choice falls through to the second.
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        SystemLanguage found = SystemLanguage::Unknown;
        for (SDL_Locale* l = locales; l->language && found == SystemLanguage::Unknown; ++l) {
            std::string code = l->language;
            // The country may be null. It matters for Chinese: "zh" with "TW" becomes "zh-TW" and
            // ends as ChineseTraditional.
            if (l->country) code += std::string("-") + l->country;
            found = System::LanguageFromCode(code);
        }
        // One free releases the whole list; it stands before the return so that both outcomes pass
        // through it.
        SDL_free(locales);
        if (found != SystemLanguage::Unknown) return found;
    }
    // SDL gives nothing for "C.UTF-8"; the code table reads it as English
    return FromEnvironment("LANG");
}

RuntimePlatform BuiltFor() {
#if defined(__ANDROID__)
    return RuntimePlatform::Android;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
    return RuntimePlatform::IPhone;
#else
    return RuntimePlatform::Desktop;
#endif
}

}  // namespace

// ------------------------------------------------------------------------------------------ language

SystemLanguage System::LanguageFromCode(std::string_view code) {
    std::string c = Lower(code);
    // "ja_JP.UTF-8", "sr_RS@latin": the encoding and modifier say nothing about the language
    c = c.substr(0, c.find_first_of(".@"));
    std::replace(c.begin(), c.end(), '_', '-');
    if (c == "c" || c == "posix") return SystemLanguage::English;
    std::vector<std::string> parts;
    // The test is <= so that an empty text still yields one empty part, which the check below
    // turns into Unknown. "zh-hant" has size 7: the dash at 2 gives "zh", start 3 gives "hant",
    // and start 8 ends the loop.
    for (size_t start = 0; start <= c.size();) {
        size_t dash = c.find('-', start);
        if (dash == std::string::npos) dash = c.size();
        parts.push_back(c.substr(start, dash - start));
        start = dash + 1;
    }
    if (parts.empty() || parts.front().empty()) return SystemLanguage::Unknown;
    for (const auto& e : kLanguages) {
        if (parts.front() != e.code) continue;
        if (e.language != SystemLanguage::Chinese) return e.language;
        return ChineseVariant({parts.begin() + 1, parts.end()});
    }
    return SystemLanguage::Unknown;
}

const char* System::LanguageName(SystemLanguage language) {
    // The two Chinese scripts have no rows in kLanguages, since ChineseVariant picks them, so they
    // are named here.
    switch (language) {
        case SystemLanguage::ChineseSimplified: return "ChineseSimplified";
        case SystemLanguage::ChineseTraditional: return "ChineseTraditional";
        case SystemLanguage::Unknown: return "Unknown";
        default: break;
    }
    for (const auto& e : kLanguages)
        if (e.language == language) return e.name;
    return "Unknown";
}

bool System::SetLanguageOverride(std::string_view code) {
    if (code.empty()) {
        S().languageOverride.reset();
        return true;
    }
    SystemLanguage l = LanguageFromCode(code);
    if (l == SystemLanguage::Unknown) {
        LogWarning("unknown language code '" + std::string(code) + "': keeping the system language");
        return false;
    }
    S().languageOverride = l;
    return true;
}

SystemLanguage System::language() {
    SystemState& s = S();
    if (s.languageOverride) return *s.languageOverride;
    // Later changes to the environment go unnoticed until ResetForTests empties this value.
    if (!s.osLanguage) s.osLanguage = ReadOsLanguage();
    return *s.osLanguage;
}

// ------------------------------------------------------------------------------------------ platform

RuntimePlatform System::platform() { return S().platformOverride.value_or(BuiltFor()); }

// Asks platform(), not BuiltFor(), so an android override on a desktop build gives true and moves
// the default frame rate from 60 to 30.
bool System::isMobile() { return platform() != RuntimePlatform::Desktop; }

void System::SetPlatformOverride(RuntimePlatform platform) { S().platformOverride = platform; }

bool System::SetPlatformOverride(std::string_view name) {
    std::string n = Lower(name);
    if (n.empty()) S().platformOverride.reset();
    else if (n == "desktop") S().platformOverride = RuntimePlatform::Desktop;
    else if (n == "android") S().platformOverride = RuntimePlatform::Android;
    else if (n == "ios" || n == "iphone") S().platformOverride = RuntimePlatform::IPhone;
    else {
        LogWarning("unknown platform '" + std::string(name) + "' (desktop, android or ios)");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------- frame rate

int System::targetFrameRate() { return S().targetFrameRate; }

void System::SetTargetFrameRate(int framesPerSecond) { S().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1; }

int System::effectiveFrameRate() {
    int target = S().targetFrameRate;
    if (target > 0) return target;
    return isMobile() ? 30 : 60;
}

// ----------------------------------------------------------------------------- host and analytics

void System::CallHost(const std::string& method) {
    S().hostCalls.push_back(method);
    Log("host call '" + method + "' (no host application on this platform)");
}

// The reference is to the live list: later calls add to it and ResetForTests empties it, so copy
// it to keep a snapshot.
const std::vector<std::string>& System::hostCalls() { return S().hostCalls; }

void System::LogAnalyticsEvent(const std::string& name) {
    SystemState& s = S();
    if (!s.analyticsFailure.empty()) {
        // Copied first, because a one-time failure is cleared before the throw. The next call then
        // records its event normally.
        std::string message = s.analyticsFailure;
        if (!s.analyticsFailsEveryCall) s.analyticsFailure.clear();
        throw std::runtime_error(message);
    }
    s.analyticsEvents.push_back(name);
}

const std::vector<std::string>& System::analyticsEvents() { return S().analyticsEvents; }

void System::SetAnalyticsFailure(std::string message, bool everyCall) {
    S().analyticsFailure = std::move(message);
    S().analyticsFailsEveryCall = everyCall;
}

void System::ResetForTests() { S() = SystemState{}; }

}  // namespace tt

#pragma once
// The cross-promotion configuration ("AdConfig.json") and the rules for using it. The document comes
// from a server, so it is read as hostile: at most kMaxConfigBytes, nested at most kMaxDepth deep, at
// most kMaxEntries in any list, every member of the type it must have (a wrong type or a document that
// is not an object refuses the whole document). What it says only ever picks among our own
// addresses: pictures are fetched below our own base address, by names that cannot leave its
// "Texture/" folder, and only store links of the allow-list (Web::IsOpenAllowed) are ever opened.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/app.h"
#include "platform/host/system.h"

namespace tt {

struct AdItemMessage {
    int AppID = 0;
    std::string Name;
    int SortID = 0;
    bool RandomAd = false;
    std::string IcoName;
    std::string AppleAdd, GoogleAdd, AmazonAdd, HuaWeiAdd, OthersAdd;
    std::string TitleButtonTexNameEn, TitleButtonTexNameCn;
    std::string BigAdTexNameEn, BigAdTexNameCn;
    int BigAdTexHeightEn = 0, BigAdTexHeightCn = 0;
};

struct AdMessage {
    struct RGBA {
        int r = 255, g = 255, b = 255, a = 255;
    };
    int Type = 0;  // 0: fixed lists per store; anything else: a random choice
    RGBA BGColor;
    int AppMaxNum = 0, GoogleMaxNum = 0, AmazonMaxNum = 0, HuaWeiMaxNum = 0, OthersMaxNum = 0;
    std::vector<int> GoogleList, AppleList, AmazonList, HuaWeiList, OthersList;
    std::vector<AdItemMessage> ADItemMessages;
};

// The four store families the channels fall into.
enum class StoreFamily { Google, Amazon, Huawei, Apple };
StoreFamily FamilyOf(ExportType channel);

namespace ad {

constexpr std::size_t kMaxConfigBytes = 256 * 1024;
constexpr int kMaxDepth = 8;
constexpr std::size_t kMaxEntries = 100;
constexpr int kMaxPictureHeight = 4096;  // a panel picture taller than this (or 0 or less) is skipped

// Reads a document into `out`; false (out untouched) with `error` saying why.
bool Read(const std::string& text, AdMessage& out, std::string& error);

// --- choosing what to show
const std::vector<int>& FamilyList(const AdMessage& m, StoreFamily family);
int FamilyMaxNum(const AdMessage& m, StoreFamily family);
const std::string& StoreAddress(const AdItemMessage& item, StoreFamily family);
// Fixed mode: the first entry of the list that is not our own app (looking no further than the second).
std::optional<int> FixedFeatured(const std::vector<int>& list, int ownAppId);
// Random mode: the apps that may be chosen (with a store link that may be opened), in document order,
// our own left out.
std::vector<int> RandomCandidates(const AdMessage& m, StoreFamily family, int ownAppId);
// Random mode: at most maxNum of the candidates (none for maxNum ≤ 0), shuffled by moving random
// entries to the front.
std::vector<int> RandomPick(std::vector<int> candidates, int maxNum);

// --- addresses
// The server for a family: Google and Amazon share one; Apple's depends on the country.
const std::string& BaseAddress(const App& app, StoreFamily family);
// A picture name we can fetch: not empty, no "/", "\", "..", "?", "#", "%" or control characters.
bool SafePictureName(const std::string& name);
// base + "Texture/" + the URL-encoded name + extension; nothing for an unsafe name.
std::optional<std::string> PictureAddress(const std::string& base, const std::string& name, const std::string& extension);
// The Chinese names and heights for Chinese (plain or simplified), the English ones otherwise.
bool UsesChinese(SystemLanguage language);

}  // namespace ad
}  // namespace tt

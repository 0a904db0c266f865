/*
 * Turns the text of the cross-promotion configuration into an AdMessage and answers what is asked
 * of it later: which list, maximum and link belong to a store family, which apps to show, and
 * where a picture is fetched. Read tests size and nesting first, then parses, then takes the
 * members it knows through a Reader that carries the error text and the place in the document. It
 * fills a local message and hands it over at the end, so a failure halfway changes nothing in the
 * result. Several functions return references into their arguments, which must outlive the result.
 */
#include "store/ad_message.h"

#include <climits>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"
#include "platform/core/random.h"
#include "platform/host/web.h"

namespace tt {

// Free and paid builds of one store share a family; a channel outside the cases counts as Google.
StoreFamily FamilyOf(ExportType channel) {
    switch (channel) {
        case ExportType::GoogleFree:
        case ExportType::GooglePaid: return StoreFamily::Google;
        case ExportType::AmazonFree:
        case ExportType::AmazonPaid: return StoreFamily::Amazon;
        case ExportType::HuaWeiFree:
        case ExportType::HuaWeiPaid: return StoreFamily::Huawei;
        case ExportType::ApplePay: return StoreFamily::Apple;
    }
    return StoreFamily::Google;
}

namespace ad {
namespace {

using nlohmann::json;

// How deep the brackets nest, outside strings; stops counting once past the limit.
int NestingDepth(const std::string& text) {
    // This runs on raw text, so it follows strings itself: a bracket inside quotes must not count,
    // and an escaped quote must not end the string. The text {"a":["["]} has depth 2, because its
    // last opening bracket is quoted.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') deepest = std::max(deepest, ++depth);
        else if (c == '}' || c == ']') --depth;
        if (deepest > kMaxDepth) break;
    }
    return deepest;
}

// Each reader leaves the value alone when the member is absent, and fails on a wrong type.
struct Reader {
    // Bound to the caller's string, so what a reader writes here is what Read reports.
    std::string& error;
    std::string where;

    // The result is always false, so a reader can report and leave in one statement. With where at
    // "ADItemMessages[2]: " and the key AppID, the text becomes: ADItemMessages[2]: 'AppID' must
    // be an integer.
    bool Fail(const char* key, const char* want) {
        error = where + "'" + key + "' must be " + want;
        return false;
    }
    bool Int(const json& o, const char* key, int& out) {
        auto it = o.find(key);
        if (it == o.end()) return true;
        // Unsigned is tested first because is_number_integer is true for unsigned values too, and
        // one beyond long long would change when read as signed. 3000000000 is refused here, -5
        // goes to the signed branch, and 5.0 is a float and fails below.
        if (it->is_number_unsigned()) {
            if (it->get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX)) return Fail(key, "a 32-bit integer");
        } else if (it->is_number_integer()) {
            long long v = it->get<long long>();
            if (v < INT_MIN || v > INT_MAX) return Fail(key, "a 32-bit integer");
        } else {
            return Fail(key, "an integer");
        }
        out = static_cast<int>(it->get<long long>());
        return true;
    }
    bool Bool(const json& o, const char* key, bool& out) {
        auto it = o.find(key);
        if (it == o.end()) return true;
        if (!it->is_boolean()) return Fail(key, "true or false");
        out = it->get<bool>();
        return true;
    }
    bool String(const json& o, const char* key, std::string& out) {
        auto it = o.find(key);
        if (it == o.end()) return true;
        if (!it->is_string()) return Fail(key, "a string");
        out = it->get<std::string>();
        return true;
    }
    bool IntList(const json& o, const char* key, std::vector<int>& out) {
        auto it = o.find(key);
        if (it == o.end()) return true;
        if (!it->is_array()) return Fail(key, "a list of integers");
        if (it->size() > kMaxEntries) return Fail(key, "a list of at most 100 entries");
        // Collected aside, so a bad entry leaves the caller's list as it was.
        std::vector<int> values;
        for (const json& v : *it) {
            int n = 0;
            // Int looks values up by key, so each entry is wrapped in a one-member object to get
            // the same range check. The error Int writes, which names "v", is replaced by one for
            // the whole list.
            json wrapped = {{"v", v}};
            if (!Int(wrapped, "v", n)) return Fail(key, "a list of integers");
            values.push_back(n);
        }
        out = std::move(values);
        return true;
    }
};

bool ReadItem(const json& o, AdItemMessage& item, Reader& r) {
    if (!o.is_object()) {
        r.error = r.where + "must be an object";
        return false;
    }
    // The chain stops at the first failure, so the error names that member. The item may then be
    // half filled, and Read drops it.
    return r.Int(o, "AppID", item.AppID) && r.String(o, "Name", item.Name) && r.Int(o, "SortID", item.SortID) &&
           r.Bool(o, "RandomAd", item.RandomAd) && r.String(o, "IcoName", item.IcoName) &&
           r.String(o, "AppleAdd", item.AppleAdd) && r.String(o, "GoogleAdd", item.GoogleAdd) &&
           r.String(o, "AmazonAdd", item.AmazonAdd) && r.String(o, "HuaWeiAdd", item.HuaWeiAdd) &&
           r.String(o, "OthersAdd", item.OthersAdd) &&
           r.String(o, "TitleButtonTexNameEn", item.TitleButtonTexNameEn) &&
           r.String(o, "TitleButtonTexNameCn", item.TitleButtonTexNameCn) &&
           r.String(o, "BigAdTexNameEn", item.BigAdTexNameEn) && r.String(o, "BigAdTexNameCn", item.BigAdTexNameCn) &&
           r.Int(o, "BigAdTexHeightEn", item.BigAdTexHeightEn) && r.Int(o, "BigAdTexHeightCn", item.BigAdTexHeightCn);
}

}  // namespace

bool Read(const std::string& text, AdMessage& out, std::string& error) {
    if (text.size() > kMaxConfigBytes) {
        error = "the configuration is longer than " + std::to_string(kMaxConfigBytes) + " bytes";
        return false;
    }
    // The document's own braces are level one and an object in ADItemMessages is level three.
    // Exactly kMaxDepth levels still pass; a deeper text is refused before the parser sees it.
    if (NestingDepth(text) > kMaxDepth) {
        error = "the configuration nests deeper than " + std::to_string(kMaxDepth) + " levels";
        return false;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, which has to be
    // tested before use.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "the configuration is not JSON";
        return false;
    }
    if (!doc.is_object()) {
        error = "the configuration is not a JSON object";
        return false;
    }
    // Starts from the defaults, so a member the document leaves out gets its default and not a
    // value already in out.
    AdMessage m;
    Reader r{error, ""};
    if (!r.Int(doc, "Type", m.Type) || !r.Int(doc, "AppMaxNum", m.AppMaxNum) ||
        !r.Int(doc, "GoogleMaxNum", m.GoogleMaxNum) || !r.Int(doc, "AmazonMaxNum", m.AmazonMaxNum) ||
        !r.Int(doc, "HuaWeiMaxNum", m.HuaWeiMaxNum) || !r.Int(doc, "OthersMaxNum", m.OthersMaxNum) ||
        !r.IntList(doc, "GoogleList", m.GoogleList) || !r.IntList(doc, "AppleList", m.AppleList) ||
        !r.IntList(doc, "AmazonList", m.AmazonList) || !r.IntList(doc, "HuaWeiList", m.HuaWeiList) ||
        !r.IntList(doc, "OthersList", m.OthersList))
        return false;
    if (auto it = doc.find("BGColor"); it != doc.end()) {
        if (!it->is_object()) return r.Fail("BGColor", "an object of r, g, b, a");
        r.where = "BGColor: ";
        // A component left out stays at 255. An r of 300 and a g of -5 give 255, 0, 255, 255, but
        // a component that is not an integer still fails the document.
        AdMessage::RGBA c;
        if (!r.Int(*it, "r", c.r) || !r.Int(*it, "g", c.g) || !r.Int(*it, "b", c.b) || !r.Int(*it, "a", c.a)) return false;
        // out of range is clamped: a colour is never worth refusing the panel for
        for (int* v : {&c.r, &c.g, &c.b, &c.a}) *v = std::clamp(*v, 0, 255);
        m.BGColor = c;
    }
    if (auto it = doc.find("ADItemMessages"); it != doc.end()) {
        // The colour may have left its prefix here, and an error about the list itself must not
        // carry it.
        r.where = "";
        if (!it->is_array()) return r.Fail("ADItemMessages", "a list of objects");
        if (it->size() > kMaxEntries) return r.Fail("ADItemMessages", "a list of at most 100 entries");
        for (size_t i = 0; i < it->size(); ++i) {
            r.where = "ADItemMessages[" + std::to_string(i) + "]: ";
            AdItemMessage item;
            if (!ReadItem((*it)[i], item, r)) return false;
            m.ADItemMessages.push_back(std::move(item));
        }
    }
    out = std::move(m);
    return true;
}

const std::vector<int>& FamilyList(const AdMessage& m, StoreFamily family) {
    switch (family) {
        case StoreFamily::Google: return m.GoogleList;
        case StoreFamily::Amazon: return m.AmazonList;
        case StoreFamily::Huawei: return m.HuaWeiList;
        case StoreFamily::Apple: return m.AppleList;
    }
    return m.GoogleList;
}

int FamilyMaxNum(const AdMessage& m, StoreFamily family) {
    switch (family) {
        case StoreFamily::Google: return m.GoogleMaxNum;
        case StoreFamily::Amazon: return m.AmazonMaxNum;
        case StoreFamily::Huawei: return m.HuaWeiMaxNum;
        case StoreFamily::Apple: return m.AppMaxNum;
    }
    return 0;
}

// The link can be empty, since a document may leave it out, so RandomCandidates and
// AdItem::OnClick test it with Web::IsOpenAllowed.
const std::string& StoreAddress(const AdItemMessage& item, StoreFamily family) {
    switch (family) {
        case StoreFamily::Google: return item.GoogleAdd;
        case StoreFamily::Amazon: return item.AmazonAdd;
        case StoreFamily::Huawei: return item.HuaWeiAdd;
        case StoreFamily::Apple: return item.AppleAdd;
    }
    return item.GoogleAdd;
}

// For own app 7, the list {7, 3} gives 3, while {7, 7, 3} and {7} give nothing.
std::optional<int> FixedFeatured(const std::vector<int>& list, int ownAppId) {
    if (list.empty()) return std::nullopt;
    if (list[0] != ownAppId) return list[0];
    if (list.size() > 1 && list[1] != ownAppId) return list[1];
    return std::nullopt;
}

// An app that appears twice in the document is returned twice and so has two chances in
// RandomPick.
std::vector<int> RandomCandidates(const AdMessage& m, StoreFamily family, int ownAppId) {
    std::vector<int> out;
    for (const AdItemMessage& item : m.ADItemMessages)
        if (item.RandomAd && Web::IsOpenAllowed(StoreAddress(item, family)) && item.AppID != ownAppId) out.push_back(item.AppID);
    return out;
}

// Works on its own copy. Random entries are erased until maxNum are left, and the survivors are
// then mixed: five candidates with a maximum of 3 lose two, then get three moves.
std::vector<int> RandomPick(std::vector<int> list, int maxNum) {
    // This must come before the cast to size_t, which would turn a negative maximum into a huge
    // one and keep the whole list.
    if (maxNum <= 0) return {};
    while (list.size() > static_cast<size_t>(maxNum)) list.erase(list.begin() + Random::Range(0, static_cast<int>(list.size())));
    // as many moves to the front as there are entries: a huge maximum must not turn into a long loop
    const int moves = std::min(maxNum, static_cast<int>(list.size()));
    for (int i = 0; i < moves && list.size() > 1; ++i) {
        auto at = list.begin() + Random::Range(0, static_cast<int>(list.size()));
        // Brings the chosen entry to the front and shifts those before it by one: {4, 5, 6, 7}
        // with position 2 chosen becomes {6, 4, 5, 7}.
        std::rotate(list.begin(), at, at + 1);
    }
    return list;
}

const std::string& BaseAddress(const App& app, StoreFamily family) {
    switch (family) {
        case StoreFamily::Google:
        case StoreFamily::Amazon: return app._AdUrlGoogleAmazon;
        case StoreFamily::Huawei: return app._AdUrlHuaWei;
        case StoreFamily::Apple: return app._CountryCode == "CN" ? app._AdUrlAppleCN : app._AdUrlApple;
    }
    return app._AdUrlDefault;
}

// The limit of 200 counts bytes before encoding. Two dots are refused anywhere, so "a..b" fails as
// well.
bool SafePictureName(const std::string& name) {
    if (name.empty() || name.size() > 200) return false;
    if (name.find("..") != std::string::npos) return false;
    // Bytes are read as unsigned, because those of UTF-8 text from 0x80 up could otherwise be
    // negative and fail as control characters.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '?' || c == '#' || c == '%') return false;
    return true;
}

std::optional<std::string> PictureAddress(const std::string& base, const std::string& name, const std::string& extension) {
    if (!SafePictureName(name)) return std::nullopt;
    std::string encoded;
    // Encoding goes byte by byte, so a letter of two UTF-8 bytes becomes two escapes. The name
    // "big pic" with ".jpg" gives "Texture/big%20pic.jpg" after the base, which must bring its own
    // closing slash.
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            encoded += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    return base + "Texture/" + encoded + extension;
}

// AdView takes the height and AdItem the picture name from this same test, so the space reserved
// and the picture belong to one language.
bool UsesChinese(SystemLanguage language) {
    return language == SystemLanguage::Chinese || language == SystemLanguage::ChineseSimplified;
}

}  // namespace ad
}  // namespace tt

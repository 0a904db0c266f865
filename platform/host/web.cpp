/*
 * Fetches web addresses and pictures through libcurl a step at a time, opens store addresses, and
 * tells whether a network interface is up. Get checks an address and queues a Transfer on one
 * shared multi handle; nothing moves until Poll, run by an Input hook, drives the transfers and
 * puts each result into its WebRequest. Pictures are decoded in that same step. A Transfer holds
 * only a weak pointer to its request, so a caller that lets go of the request cancels the fetch at
 * the next Poll. The shared State has no lock, so calls must not overlap across threads.
 */
#include "platform/host/web.h"

#include <SDL.h>
#include <SDL_image.h>
#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/host/host.h"
#include "platform/render/texture.h"

namespace tt {
namespace {

// One transfer on the multi handle. The bytes gather here, not in the request, so a request dropped
// by its owner costs nothing but the cancel.
struct Transfer {
    CURL* easy = nullptr;
    std::weak_ptr<WebRequest> owner;
    std::string buffer;
    std::size_t maxBytes = 0;
    bool tooBig = false;
    // libcurl writes here through a raw pointer, as Gather does with the buffer, so the Transfer
    // must stay at one address until its easy handle is cleaned up. Holding it by unique_ptr
    // ensures that when ownership moves into the map.
    char error[CURL_ERROR_SIZE] = {};
};

struct State {
    CURLM* multi = nullptr;
    // Keyed by easy handle because that is how libcurl names a finished transfer in Poll.
    std::map<CURL*, std::unique_ptr<Transfer>> transfers;
    std::optional<bool> reachableOverride;
    std::vector<std::string> opened;
    int hook = 0;
};
State& S() {
    static State s;
    return s;
}

size_t Gather(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // A chunk that would pass the limit is refused whole: with maxBytes 10 and 8 bytes held, 2
    // more fit but 3 do not. tooBig lets Poll tell this from other write errors.
    if (t->buffer.size() + n > t->maxBytes) {
        t->tooBig = true;
        return 0;  // ends the transfer with a write error
    }
    t->buffer.append(data, n);
    return n;
}

CURLM* Multi() {
    State& s = S();
    if (!s.multi) {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        s.multi = curl_multi_init();
        // a few at a time; the rest wait their turn inside libcurl
        curl_multi_setopt(s.multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, 4L);
    }
    // Kept apart from the multi handle's set-up because the hook outlives Shutdown. A Get after
    // that builds a new multi handle but must not add a second hook.
    if (!s.hook) s.hook = World::AddHook(World::Hook::Input, [] { Web::Poll(); });
    return s.multi;
}

// The order matters: the handle leaves the multi handle, is cleaned up, and only then is the
// Transfer it points into destroyed. References to that Transfer are dead afterwards.
void Forget(CURL* easy) {
    State& s = S();
    curl_multi_remove_handle(s.multi, easy);
    curl_easy_cleanup(easy);
    s.transfers.erase(easy);
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Accepts the IPv6 form with brackets, as libcurl's URL parser returns it, or without. Names are
// not resolved, so a host name that merely points at this machine gives false.
bool IsLoopbackHost(const std::string& host) {
    std::string h = Lower(host);
    if (h == "localhost" || h == "[::1]" || h == "::1") return true;
    // 127.0.0.0/8, written as four plain numbers
    if (h.rfind("127.", 0) != 0) return false;
    int parts = 0;
    size_t i = 0;
    while (i <= h.size()) {
        size_t dot = h.find('.', i);
        if (dot == std::string::npos) dot = h.size();
        std::string part = h.substr(i, dot - i);
        // The limit of three digits also keeps std::stoi below from running out of range.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        if (std::stoi(part) > 255) return false;
        ++parts;
        i = dot + 1;
    }
    return parts == 4;
}

// Big-endian numbers of the picture headers.
long Be16(const std::string& b, size_t at) {
    // Each byte goes through unsigned char so that values above 127 do not turn negative: 0x01
    // 0x80 gives 256 + 128 = 384. The caller must make sure that at + 1 lies inside the string.
    return (static_cast<long>(static_cast<unsigned char>(b[at])) << 8) | static_cast<unsigned char>(b[at + 1]);
}
long Be32(const std::string& b, size_t at) { return (Be16(b, at) << 16) | Be16(b, at + 2); }

// The 24 bytes cover the signature and the header up to the end of the height, which is as far as
// PngSize reads. PngSize has no length check of its own, so this test must come first.
bool IsPng(const std::string& b) { return b.size() >= 24 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0; }
bool IsJpeg(const std::string& b) { return b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0xFF &&
                                           static_cast<unsigned char>(b[1]) == 0xD8 &&
                                           static_cast<unsigned char>(b[2]) == 0xFF; }

bool PngSize(const std::string& b, long& w, long& h) {
    if (std::memcmp(b.data() + 12, "IHDR", 4) != 0) return false;
    w = Be32(b, 16);
    h = Be32(b, 20);
    return true;
}

// The size in the first start-of-frame segment.
bool JpegSize(const std::string& b, long& w, long& h) {
    // Starts after the two-byte start marker that IsJpeg has checked.
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[i]) != 0xFF) return false;
        unsigned char marker = static_cast<unsigned char>(b[i + 1]);
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // These markers stand alone, with no length field after them, so only the marker is
        // skipped.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // end, or the scan before any frame
        long length = Be16(b, i + 2);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2) return false;
        // C4, C8 and CC lie in the same range but are not frame headers, so their bytes must not
        // be read as a size.
        bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // In a frame segment the height is at offset 5 and the width at 7, after marker,
            // length and precision, so nine bytes are needed.
            if (i + 9 > b.size()) return false;
            h = Be16(b, i + 5);
            w = Be16(b, i + 7);
            return true;
        }
        // A length of 16 at i = 2 moves on to 2 + 2 + 16 = 20, where the next marker must be.
        i += 2 + static_cast<size_t>(length);
    }
    return false;
}

// Characters an address to open may hold: letters, digits and the URL punctuation a store link needs.
// Quotes, spaces, backslashes, angle brackets, braces, '$', '`', ';', '|' and controls are refused.
bool SafeAddressCharacters(const std::string& url) {
    for (unsigned char c : url) {
        if (std::isalnum(c)) continue;
        // strchr also finds the terminating zero of the list, so without the second test an
        // embedded zero byte would pass.
        if (std::strchr("-._~:/?#[]@!&+,=%", c) && c != 0) continue;
        return false;
    }
    return true;
}

// compare shortens the range when the text is shorter than the prefix, so a short text simply
// gives false.
bool StartsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

}  // namespace

bool Web::IsFetchAllowed(const std::string& url, std::string* why) {
    auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    CURLU* u = curl_url();
    if (!u) return refuse("out of memory");
    // the host as libcurl itself will read it, so what is checked is what is fetched
    CURLUcode rc = curl_url_set(u, CURLUPART_URL, url.c_str(), 0);
    char* scheme = nullptr;
    char* host = nullptr;
    if (rc == CURLUE_OK) curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
    if (rc == CURLUE_OK) curl_url_get(u, CURLUPART_HOST, &host, 0);
    // The strings are copied before curl_free releases libcurl's own. Either may be null when
    // parsing failed.
    std::string s = scheme ? Lower(scheme) : "", h = host ? host : "";
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(u);
    if (rc != CURLUE_OK || h.empty()) return refuse("not an address: '" + url + "'");
    if (s == "https") return true;
    if (s == "http" && IsLoopbackHost(h)) return true;
    if (s == "http") return refuse("plain http only to this machine: '" + url + "'");
    return refuse("only https addresses are fetched: '" + url + "'");
}

std::shared_ptr<WebRequest> Web::Get(const std::string& url, WebLimits limits) {
    auto request = std::make_shared<WebRequest>();
    request->m_url = url;
    std::string why;
    // A refusal comes back as a finished request with an error, so callers handle it like a failed
    // transfer and need no null check.
    if (!IsFetchAllowed(url, &why)) {
        request->m_done = true;
        request->m_error = why;
        return request;
    }
    CURLM* multi = Multi();
    auto t = std::make_unique<Transfer>();
    t->easy = curl_easy_init();
    t->owner = request;
    t->maxBytes = limits.maxBytes;
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
    // Redirects are followed inside libcurl and do not pass through IsFetchAllowed, so their https
    // rule is set here. It is stricter than the first address's: even a loopback http target is
    // refused.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connectMs);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits.totalMs);
    // Stops early when the server announces too long a reply; Gather enforces the same limit when
    // no length is given.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Keeps requests to this machine off a proxy set in the environment, which could not reach the
    // local server.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Gather);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    if (curl_multi_add_handle(multi, e) != CURLM_OK) {
        curl_easy_cleanup(e);
        request->m_done = true;
        request->m_error = "cannot start the request";
        return request;
    }
    // Moving the pointer leaves the Transfer where it is, so the addresses given to libcurl above
    // stay valid.
    S().transfers[e] = std::move(t);
    return request;
}

std::shared_ptr<WebRequest> Web::GetPicture(const std::string& url, WebLimits limits) {
    // A caller can lower the picture limit but not raise it.
    limits.maxBytes = std::min(limits.maxBytes, kMaxPictureBytes);
    auto request = Get(url, limits);
    // Setting this after Get is in time because the transfer is only driven, and the picture only
    // decoded, in Poll.
    request->m_picture = true;
    return request;
}

void Web::Poll() {
    State& s = S();
    if (!s.multi || s.transfers.empty()) return;
    // nobody waits for these any more
    std::vector<CURL*> dropped;
    // Collected first and removed afterwards, because Forget erases from the map this loop is
    // walking.
    for (auto& [easy, t] : s.transfers)
        if (t->owner.expired()) dropped.push_back(easy);
    for (CURL* easy : dropped) Forget(easy);

    int running = 0;
    curl_multi_perform(s.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(s.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        auto it = s.transfers.find(msg->easy_handle);
        if (it == s.transfers.end()) continue;
        Transfer& t = *it->second;
        if (auto request = t.owner.lock()) {
            long code = 0;
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
            request->m_status = code;
            CURLcode result = msg->data.result;
            // Checked before the general error, since a stop by Gather arrives as a plain write
            // error with a less useful message.
            if (t.tooBig || result == CURLE_FILESIZE_EXCEEDED) {
                request->m_error = "the reply is longer than " + std::to_string(t.maxBytes) + " bytes";
            } else if (result != CURLE_OK) {
                request->m_error = t.error[0] ? std::string(t.error) : curl_easy_strerror(result);
            } else if (code < 200 || code > 299) {
                request->m_error = "HTTP status " + std::to_string(code);
            } else {
                request->m_body = std::move(t.buffer);
                if (request->m_picture) {
                    std::string error;
                    // The buffer has just been moved away, so decoding reads m_body. If it fails,
                    // the body stays and m_error says why.
                    request->m_texture = DecodePicture(request->m_body, kMaxPictureSide, error);
                    if (!request->m_texture) request->m_error = error;
                }
            }
            // Set last, once status, body, texture and error are in place.
            request->m_done = true;
        }
        // Removing the handle invalidates msg, so this must be the last use of msg and of t.
        Forget(msg->easy_handle);
    }
}

int Web::activeCount() { return static_cast<int>(S().transfers.size()); }

std::shared_ptr<Texture> Web::DecodePicture(const std::string& bytes, int maxSide, std::string& error) {
    long w = 0, h = 0;
    const char* type = nullptr;
    if (IsPng(bytes)) {
        type = "PNG";
        if (!PngSize(bytes, w, h)) {
            error = "broken PNG header";
            return nullptr;
        }
    } else if (IsJpeg(bytes)) {
        type = "JPG";
        if (!JpegSize(bytes, w, h)) {
            error = "broken JPEG header";
            return nullptr;
        }
    } else {
        error = "not a PNG or JPEG picture";
        return nullptr;
    }
    // The size from the header is checked before SDL_image allocates any pixels. With maxSide
    // 1000, a picture of 1200x10 is refused although it has few pixels.
    if (w <= 0 || h <= 0 || w > maxSide || h > maxSide) {
        error = "a picture of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is refused";
        return nullptr;
    }
    if (bytes.size() > kMaxPictureBytes) {
        error = "picture file too big";
        return nullptr;
    }
    // The memory is not copied, so bytes must outlive the decoding. The cast needs
    // kMaxPictureBytes, checked above, to fit in an int.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close rw even when loading fails, so no path below frees it.
    SDL_Surface* surface = rw ? IMG_LoadTyped_RW(rw, 1, type) : nullptr;
    if (!surface) {
        error = std::string("cannot decode the picture: ") + IMG_GetError();
        return nullptr;
    }
    if (surface->w != w || surface->h != h) {  // the header lied
        SDL_FreeSurface(surface);
        error = "the picture's header does not match its pixels";
        return nullptr;
    }
    auto texture = Texture::FromSurface(surface);
    if (!texture) error = "picture refused";
    return texture;
}

// Looks only at local interfaces and sends nothing: true means one besides loopback is up, running
// and has an IPv4 or IPv6 address, not that a server answers.
bool Web::reachable() {
    State& s = S();
    if (s.reachableOverride) return *s.reachableOverride;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // An entry may have no address, so the pointer is tested before sa_family is read.
        if (!a->ifa_addr || !(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        if (a->ifa_flags & IFF_LOOPBACK) continue;
        found = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return found;
}

void Web::SetReachabilityOverride(std::optional<bool> reachable) { S().reachableOverride = reachable; }

bool Web::IsOpenAllowed(const std::string& url) {
    if (url.empty() || url.size() > kMaxOpenLength || !SafeAddressCharacters(url)) return false;
    // The address must be longer than the prefix, so a bare prefix with nothing after it is
    // refused.
    for (const char* prefix : kOpenPrefixes)
        if (StartsWith(url, prefix) && url.size() > std::strlen(prefix)) return true;
    return false;
}

std::string Web::DesktopAddressFor(const std::string& url) {
    struct Page {
        std::string_view scheme, web;
    };
    static constexpr Page kPages[] = {
        {"market://details?id=", "https://play.google.com/store/apps/details?id="},
        {"amzn://apps/android?", "https://www.amazon.com/gp/mas/dl/android?"},
        {"appmarket://details?id=", "https://appgallery.huawei.com/app/"},
        {"itms-apps://", "https://"},
    };
    // The rest of the address after the matched scheme is kept as it is; an address that matches
    // no row comes back unchanged.
    for (const Page& p : kPages)
        if (StartsWith(url, p.scheme)) return std::string(p.web) + url.substr(p.scheme.size());
    return url;
}

bool Web::OpenAddress(const std::string& url) {
    if (!IsOpenAllowed(url)) {
        LogWarning("not opened (not a store address): '" + url + "'");
        return false;
    }
    std::string target = url;
    if (Host::windowed()) {
        // a desktop has no store app: the store's own page, which must itself be on the list
        target = DesktopAddressFor(url);
        // Checked again because the rewrite makes a new address: the itms-apps row turns whatever
        // host follows into an https one.
        if (!IsOpenAllowed(target)) {
            LogWarning("not opened (no store page for it here): '" + url + "'");
            return false;
        }
        if (SDL_OpenURL(target.c_str()) != 0) {
            LogWarning(std::string("could not open '") + target + "': " + SDL_GetError());
            return false;
        }
    }
    // Records the address as asked for, not the rewritten target. Without a window nothing is
    // launched, yet the call is recorded and returns true.
    S().opened.push_back(url);
    return true;
}

const std::vector<std::string>& Web::openedAddresses() { return S().opened; }

// Keeps the multi handle and the hook for later requests. A request still in progress is dropped
// without m_done being set, so do not wait on one across this call.
void Web::ResetForTests() {
    State& s = S();
    while (!s.transfers.empty()) Forget(s.transfers.begin()->first);
    s.opened.clear();
    s.reachableOverride.reset();
}

// Transfers go first, then the multi handle, then libcurl's global state, because each depends on
// the next. The hook stays, but Poll returns at once while multi is null.
void Web::Shutdown() {
    State& s = S();
    while (!s.transfers.empty()) Forget(s.transfers.begin()->first);
    if (s.multi) {
        curl_multi_cleanup(s.multi);
        s.multi = nullptr;
        curl_global_cleanup();
    }
}

}  // namespace tt

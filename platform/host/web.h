#pragma once
// Web requests for text and pictures, the network's reachability, and opening an address outside the
// game (a store page).
//
// Requests run on libcurl's multi interface with no thread of the game's own: Web::Poll, hooked into
// the input phase of every frame, moves each transfer along as far as it goes without waiting and
// finishes the ones that are done, on the main thread. A frame never waits for the network. A
// sequence waits for a request like for anything else:
//
//   std::shared_ptr<WebRequest> request = Web::Get(address);
//   while (!request->done()) co_await NextFrame();
//   if (request->ok()) Use(request->body());
//
// Every request: https, or plain http to this machine only (the host as libcurl itself reads it); at
// most kMaxRedirects redirects, each to https; connected within limits.connectMs and done within
// limits.totalMs; at most limits.maxBytes of body; a reply other than 2xx is a failure. Dropping the
// last handle of a request cancels its transfer.
//
// Pictures are PNG or JPEG only, at most kMaxPictureBytes and kMaxPictureSide pixels a side (read from
// their headers before anything is decoded), decoded from memory by SDL_image on the main thread.
//
// Opening an address: only addresses that start with one of kOpenPrefixes and hold no character a
// shell or a browser would read as more than text; handed to the system's opener (SDL_OpenURL, which
// runs no shell), never built into a command. Each address handed over is recorded; headless, nothing
// is opened. On the desktop the stores' own schemes (market://, amzn://, appmarket://, itms-apps://)
// open as their web pages.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tt {

class Texture;

struct WebLimits {
    std::size_t maxBytes = 256 * 1024;
    long connectMs = 5000;
    long totalMs = 15000;
};

// One GET. Filled in by Web::Poll; read it once done() is true.
class WebRequest {
 public:
    const std::string& url() const { return m_url; }
    bool done() const { return m_done; }
    // Done, with a 2xx reply within the limits (and, for a picture, a decoded texture).
    bool ok() const { return m_done && m_error.empty(); }
    long status() const { return m_status; }  // the HTTP status, 0 when none arrived
    const std::string& body() const { return m_body; }
    const std::string& error() const { return m_error; }  // why it failed; empty on success
    const std::shared_ptr<Texture>& texture() const { return m_texture; }

 private:
    friend class Web;
    std::string m_url;
    bool m_done = false;
    bool m_picture = false;
    long m_status = 0;
    std::string m_body, m_error;
    std::shared_ptr<Texture> m_texture;
};

class Web {
 public:
    static constexpr int kMaxRedirects = 3;
    static constexpr std::size_t kMaxPictureBytes = 4 * 1024 * 1024;
    static constexpr int kMaxPictureSide = 2048;
    static constexpr std::size_t kMaxOpenLength = 2048;
    static constexpr const char* kOpenPrefixes[] = {
        "market://details?id=",    "https://play.google.com/store/apps/",
        "amzn://apps/android?",    "https://www.amazon.com/gp/mas/dl/android?",
        "appmarket://details?id=", "https://appgallery.huawei.com/",
        "itms-apps://",            "https://apps.apple.com/",
    };

    // Starts a GET. A refused address gives a request that is already done, with its error.
    static std::shared_ptr<WebRequest> Get(const std::string& url, WebLimits limits = {});
    // A picture: the limits' maxBytes is held to kMaxPictureBytes at most.
    static std::shared_ptr<WebRequest> GetPicture(const std::string& url, WebLimits limits = PictureLimits());
    static WebLimits PictureLimits() { return WebLimits{.maxBytes = kMaxPictureBytes}; }
    // Whether a request may go to `url`; `why` says why not.
    static bool IsFetchAllowed(const std::string& url, std::string* why = nullptr);
    // PNG or JPEG bytes decoded, each side at most maxSide pixels; null with `error` otherwise.
    static std::shared_ptr<Texture> DecodePicture(const std::string& bytes, int maxSide, std::string& error);
    // Transfers still running.
    static int activeCount();

    // --- reachability: whether the device has a network other than itself (an interface that is up,
    // with an address, not the loopback), unless a test or the command line decided (nullopt: ask).
    static bool reachable();
    static void SetReachabilityOverride(std::optional<bool> reachable);

    // --- opening addresses
    static bool IsOpenAllowed(const std::string& url);
    // The address a desktop opens for `url` (the web page of a store scheme; others unchanged).
    static std::string DesktopAddressFor(const std::string& url);
    // Hands the address to the system; false, with one warning, when it is refused or the system fails.
    static bool OpenAddress(const std::string& url);
    // Every address handed over since the start (or the last reset), in order.
    static const std::vector<std::string>& openedAddresses();

    // Moves the transfers along and finishes those that are done (the frame hook calls it).
    static void Poll();
    // Cancels every transfer; forgets the records and the override (tests).
    static void ResetForTests();
    // Cancels every transfer and lets libcurl go (the host's shutdown).
    static void Shutdown();
};

}  // namespace tt

/*
 * Serves fixture files over local HTTP and misbehaves on request, so that download code can be
 * tested against bad servers. The first part of a request's path names the mode, which is counted
 * and then decides between a fault and a file below the root. Start binds a port and listens on a
 * thread of its own, and Url needs that port. Handlers run on the server's threads, so the
 * counters are guarded by a mutex, and the stopping flag lets long answers end early when Stop is
 * called.
 */
#include "support/test_web_server.h"

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tt::test {
namespace {

std::string ContentType(const std::string& path) {
    if (path.ends_with(".json")) return "application/json";
    if (path.ends_with(".png")) return "image/png";
    if (path.ends_with(".jpg")) return "image/jpeg";
    return "application/octet-stream";
}

// Leaves out untouched when the file cannot be opened; the route turns that into a 404.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

}  // namespace

std::string AdFixtures() { return std::string(TT_SOURCE_TESTS_DIR) + "/fixtures/ad"; }

TestWebServer::TestWebServer(std::string root) : m_root(std::move(root)), m_server(std::make_unique<httplib::Server>()) {
    Routes();
}

// Stop has to come before the members go: destroying a std::thread that is still joinable ends the
// program.
TestWebServer::~TestWebServer() { Stop(); }

void TestWebServer::Count(const std::string& mode) {
    std::lock_guard lock(m_mutex);
    ++m_requests[mode];
}

int TestWebServer::Requests(const std::string& mode) const {
    std::lock_guard lock(m_mutex);
    auto it = m_requests.find(mode);
    return it == m_requests.end() ? 0 : it->second;
}

// Requests to /quit are not included, and a client that follows the redirect mode adds two, one
// for redirecthttp and one for ok.
int TestWebServer::TotalRequests() const {
    std::lock_guard lock(m_mutex);
    int n = 0;
    for (const auto& [mode, count] : m_requests) n += count;
    return n;
}

std::string TestWebServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void TestWebServer::Routes() {
    httplib::Server& s = *m_server;
    s.Get("/quit", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content("bye", "text/plain");
        m_stopping = true;
        // Stopping happens on another thread so that this handler can return and its answer can go
        // out. The thread uses this object, which must outlive it.
        std::thread([this] { m_server->stop(); }).detach();
    });
    // For /ok/ad/Texture/big_7.jpg the mode is "ok", the rest "ad/Texture/big_7.jpg" and the name
    // "Texture/big_7.jpg". A mode without a branch of its own, such as ok, simply serves the file.
    s.Get(R"(/([a-z0-9]+)/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string mode = req.matches[1];
        const std::string rest = req.matches[2];
        // Counted before anything can fail, so refused and faulty answers are included.
        Count(mode);
        // the file below the mode: /MODE/FOLDER/NAME → ROOT/NAME (the folder is the base address's "ad/")
        std::string name = rest.substr(rest.find('/') == std::string::npos ? 0 : rest.find('/') + 1);
        // Without this check a name could climb out of the root folder.
        if (name.find("..") != std::string::npos) {
            res.status = 404;
            return;
        }
        const bool config = name == "AdConfig.json";
        const bool picture = name.starts_with("Texture/");
        if (mode == "error500") {
            res.status = 500;
            res.set_content("server trouble", "text/plain");
            return;
        }
        if (mode == "garbage") {
            res.set_content(std::string("\x01\x02{[\"<<not json, not a picture>>\xff\xfe", 32), ContentType(name));
            return;
        }
        if (mode == "huge") {
            constexpr size_t kHuge = 64u * 1024 * 1024;
            // The provider is called repeatedly after the handler has returned, so it captures
            // only this and no locals. At 64 KiB a call, the 64 MiB take at least 1024 calls, and
            // returning false breaks off the transfer.
            res.set_content_provider(kHuge, ContentType(name), [this](size_t offset, size_t length, httplib::DataSink& sink) {
                if (m_stopping) return false;
                static const std::string chunk(64 * 1024, ' ');
                (void)offset;
                return sink.write(chunk.data(), std::min(length, chunk.size()));
            });
            return;
        }
        if (mode == "stall") {
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            // Sleeps in short slices so that a stop is noticed within about 20 ms; one long sleep
            // would hold up the join in Stop for as much as a minute.
            while (!m_stopping && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            res.status = 504;
            return;
        }
        if (mode == "redirecthttp") {
            res.set_redirect(Url("/ok/" + rest), 302);
            return;
        }
        // Only pictures are spoiled, under the content type their name promises; the configuration
        // still arrives intact.
        if (mode == "notimage" && picture) {
            res.set_content("this is a text, not a picture", ContentType(name));
            return;
        }
        std::string file = m_root + "/" + name;
        // For these two modes the configuration comes from AdConfig.random.json or
        // AdConfig.one.json, while pictures are shared with the other modes.
        if (config && (mode == "random" || mode == "one")) file = m_root + "/AdConfig." + mode + ".json";
        std::string body;
        if (!ReadFile(file, body)) {
            res.status = 404;
            return;
        }
        res.set_content(body, ContentType(name));
    });
}

bool TestWebServer::Start() {
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0) return false;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // a stop before the server runs would be lost, and the thread would never end
    for (int i = 0; i < 2000 && !m_server->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return m_server->is_running();
}

// Listens on the calling thread, so it returns only once the server is stopped, for example by a
// request to /quit.
void TestWebServer::ServeHere() { m_server->listen_after_bind(); }

// The flag comes first so that stalled and huge answers give up; the join would otherwise wait for
// them. A second call does no harm, which the destructor relies on after an explicit Stop.
void TestWebServer::Stop() {
    m_stopping = true;
    if (m_server) m_server->stop();
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace tt::test

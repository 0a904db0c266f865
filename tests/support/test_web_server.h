#pragma once
// A real HTTP server on 127.0.0.1 (cpp-httplib) for the tests of everything that downloads: it serves a
// folder (tests/fixtures/ad/) on a free port, the same files under every mode, the mode being the first
// part of the path:
//
//   /ok/...           the files as they are (/ok/ad/AdConfig.json is the folder's AdConfig.json)
//   /random/..., /one/...  the same, with AdConfig.random.json / AdConfig.one.json as the configuration
//   /error500/...     500 for everything
//   /garbage/...      200 with bytes that are neither JSON nor a picture
//   /huge/...         200 with 64 MiB of body (a client must stop reading long before)
//   /stall/...        answers nothing until the server stops (or 60 s pass)
//   /redirecthttp/... a redirect to the same file over plain http (a client must refuse to follow)
//   /notimage/...     the configuration as /ok/ has it, every picture a text file
//   /quit             stops the server (the stand-alone program's end)
//
// Every request is counted by mode, so a test can see that a client asked a bounded number of times.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
}

namespace tt::test {

class TestWebServer {
 public:
    explicit TestWebServer(std::string root);
    ~TestWebServer();
    TestWebServer(const TestWebServer&) = delete;
    TestWebServer& operator=(const TestWebServer&) = delete;

    // Binds a free port on 127.0.0.1 and serves from a thread of its own; false when it cannot bind.
    bool Start();
    void Stop();
    // Serves on this thread until Stop or /quit.
    void ServeHere();
    int port() const { return m_port; }
    // "http://127.0.0.1:PORT" + path.
    std::string Url(const std::string& path) const;
    int Requests(const std::string& mode) const;
    int TotalRequests() const;
    bool stopping() const { return m_stopping; }

 private:
    void Routes();
    void Count(const std::string& mode);

    std::string m_root;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_requests;
};

// The folder of the fixtures in the source tree.
std::string AdFixtures();

}  // namespace tt::test

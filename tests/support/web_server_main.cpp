// ttwebserver: the test web server as a program of its own, for the scenarios (a CTest fixture).
//
//   ttwebserver --root DIR --port-file FILE [--lifetime SECONDS]   start in the background, write the
//                                                                    port to FILE, return at once
//   ttwebserver --stop --port-file FILE                             ask the running one to stop
//
// It stops by itself after its lifetime (default 1800 s), so a run that never reached its clean-up
// leaves nothing behind for long.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <httplib.h>

#include "support/test_web_server.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: ttwebserver --root DIR --port-file FILE [--lifetime SECONDS] | --stop --port-file FILE\n");
    return 2;
}

int ReadPort(const std::string& file) {
    std::ifstream in(file);
    int port = 0;
    in >> port;
    return port;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root, portFile;
    int lifetime = 1800;
    bool stop = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--stop") stop = true;
        else if (a == "--root" && i + 1 < argc) root = argv[++i];
        else if (a == "--port-file" && i + 1 < argc) portFile = argv[++i];
        else if (a == "--lifetime" && i + 1 < argc) lifetime = std::atoi(argv[++i]);
        else return Usage();
    }
    if (portFile.empty()) return Usage();
    if (stop) {
        int port = ReadPort(portFile);
        std::filesystem::remove(portFile);
        if (port <= 0) return 0;
        httplib::Client client("127.0.0.1", port);
        client.set_connection_timeout(2);
        client.Get("/quit");
        return 0;
    }
    if (root.empty()) return Usage();

    std::filesystem::remove(portFile);
    pid_t child = fork();
    if (child < 0) return 1;
    if (child > 0) {
        // the parent returns once the server listens, so the tests that need it can start
        for (int i = 0; i < 500; ++i) {
            if (ReadPort(portFile) > 0) return 0;
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) return 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(child, SIGTERM);
        return 1;
    }
    setsid();
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);  // a test runner waits for every holder of its pipes
    tt::test::TestWebServer server(root);
    if (!server.Start()) return 1;
    {
        std::string temp = portFile + ".tmp";
        std::ofstream(temp) << server.port() << "\n";
        std::filesystem::rename(temp, portFile);
    }
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(lifetime);
    while (!server.stopping() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}

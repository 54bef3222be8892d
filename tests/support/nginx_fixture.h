#pragma once
// A real nginx (Debian's nginx-light) on 127.0.0.1 for tests and benchmarks
// of the web and content services: its own temporary folder with its config,
// logs and the folder it serves, a free port, started as a child process and
// stopped by its pid. As root its workers drop to "nobody", so everything it
// serves is made world-readable.
//
//     NginxServer nginx;                      // serves nginx.root()
//     if (!nginx.start()) GTEST_SKIP() << nginx.error();
//     nginx.put("engines/x.assetBundles", bytes);
//     get(nginx.url("engines/x.assetBundles"));
//
// Locations besides the static files:
//   /ServerCom/...        answers "ok" to any method; the access log records
//                         each request with its body ("POST /... id=42&Count=1")
//   /stall/<n>            sends n bytes, then nothing for 60 s
//   /slow/<path>          the file at <path>, sent at 64 KiB/s

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vk::test {

class NginxServer {
public:
    NginxServer();
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // Whether an nginx binary is installed (the tests skip without one unless CI is set).
    static bool available();
    // Starts it; false with error() when it does not come up.
    bool start();
    // Stops it (SIGTERM to its pid, then waits); connections in flight are cut.
    void stop();
    bool running() const { return pid_ > 0; }
    const std::string& error() const { return error_; }

    int port() const { return port_; }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::string url(const std::string& path) const { return base() + path; }
    // The served folder; put() writes a file below it.
    const std::filesystem::path& root() const { return root_; }
    void put(const std::string& path, const std::vector<uint8_t>& bytes);
    void put(const std::string& path, const std::string& text);
    std::string accessLog() const;

private:
    std::filesystem::path folder_, root_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string error_;
};

}  // namespace vk::test

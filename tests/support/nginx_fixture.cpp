/*
 * Runs a private nginx child process for tests. The constructor lays out a temporary folder;
 * start() writes a config there, spawns nginx and polls the port until it accepts a connection;
 * stop() ends the process and reaps it. pid_ ties these together: it is positive only between a
 * successful start() and the next stop(). put() and accessLog() work purely on files in the
 * folder, so pages can be written before or after start().
 */
#include "support/nginx_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vk::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* kBinary = "/usr/sbin/nginx";
constexpr const char* kEchoModule = "/usr/lib/nginx/modules/ngx_http_echo_module.so";

// Binds to port 0 so that the kernel picks an unused loopback port, then reads the number back.
// Nothing reserves the port once the socket is closed, so another process may take it before nginx
// listens; start() copes by retrying with a new one. Returns 0 when a socket call fails.
int freePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

// Counts a completed TCP connection as an answer; no HTTP request is sent.
bool answers(int port) {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// A file that is missing or cannot be opened gives an empty string, so callers can read logs that
// nginx has not created yet.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

bool NginxServer::available() { return ::access(kBinary, X_OK) == 0; }

NginxServer::NginxServer() {
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable string, and
    // folder_ is taken from it only afterwards.
    std::string pattern = (fs::temp_directory_path() / "velkira-nginx-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder_ = pattern;
    root_ = folder_ / "www";
    fs::create_directories(root_);
    for (auto& d : {"temp/body", "temp/proxy", "temp/fastcgi", "temp/uwsgi", "temp/scgi"})
        fs::create_directories(folder_ / d);
    // Workers run as "nobody" when the tests run as root.
    for (auto& p : fs::recursive_directory_iterator(folder_))
        fs::permissions(p.path(), fs::perms::all, fs::perm_options::add);
    // The iterator above visits only what lies below folder_, and mkdtemp creates the folder
    // itself for its owner alone. Without this step workers running as another user could not
    // enter it.
    fs::permissions(folder_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
}

NginxServer::~NginxServer() {
    // nginx has to be gone before its folder is removed, or it could still be writing logs there.
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    stop();
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

bool NginxServer::start() {
    if (!available()) {
        error_ = std::string(kBinary) + " is not installed (Debian package nginx-light)";
        return false;
    }
    // Each attempt takes a new port and rewrites the config for it, so a port lost to another
    // process costs one attempt only.
    for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
        port_ = freePort();
        std::string f = folder_.string();
        std::ostringstream conf;
        // load_module must stand before the events block, so it comes first. "daemon off" keeps
        // the nginx master as our direct child; otherwise the spawned pid would exit at once and
        // could not be waited for or signalled later.
        conf << (fs::exists(kEchoModule) ? std::string("load_module ") + kEchoModule + ";\n" : "")
             << "daemon off;\nmaster_process on;\nworker_processes 1;\n"
             << (::geteuid() == 0 ? "user nobody nogroup;\n" : "")
             << "pid " << f << "/nginx.pid;\nerror_log " << f << "/error.log info;\n"
             << "events { worker_connections 128; }\n"
             << "http {\n"
             << "  log_format body '$request $request_body $status $body_bytes_sent';\n"
             << "  access_log " << f << "/access.log body;\n"
             << "  client_body_temp_path " << f << "/temp/body;\n  proxy_temp_path " << f << "/temp/proxy;\n"
             << "  fastcgi_temp_path " << f << "/temp/fastcgi;\n  uwsgi_temp_path " << f << "/temp/uwsgi;\n"
             << "  scgi_temp_path " << f << "/temp/scgi;\n"
             << "  default_type application/octet-stream;\n  sendfile on;\n"
             << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root_.string() << ";\n"
             << "    location /ServerCom/ { echo_read_request_body; echo ok; }\n"
             << "    location ~ ^/stall/(\\d+)$ { echo_duplicate $1 \"x\"; echo_flush; echo_sleep 60; echo done; }\n"
             << "    location /slow/ { rewrite ^/slow/(.*)$ /$1 break; limit_rate 65536; }\n"
             << "  }\n}\n";
        // The temporary stream closes at the end of this statement, so the config is fully on disk
        // before nginx is spawned.
        std::ofstream(folder_ / "nginx.conf") << conf.str();
        fs::permissions(folder_ / "nginx.conf", fs::perms::all, fs::perm_options::add);
        std::string confPath = (folder_ / "nginx.conf").string();
        std::string prefix = f + "/";
        std::vector<std::string> args = {kBinary, "-p", prefix, "-c", confPath};
        // These pointers refer into the strings of args, so args must stay unchanged until
        // posix_spawn returns. The list ends with a null pointer, as exec-style calls require.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        std::string out = f + "/stderr.log";
        // Catches what nginx prints before it has opened its own error log. Appending keeps the
        // output of earlier attempts for the final error text.
        posix_spawn_file_actions_addopen(&actions, 2, out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        pid_t pid = -1;
        int rc = posix_spawn(&pid, kBinary, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            error_ = "cannot start nginx";
            return false;
        }
        // The limit holds for each attempt, so five attempts that all hang take about 50 seconds.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        bool up = false;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) break;  // it exited: port taken or bad config
            if (answers(port_)) {
                up = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // pid_ is set only after the port has answered, so running() never reports a server that
        // is still starting.
        if (up) {
            pid_ = pid;
            return true;
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        error_ = "nginx did not come up: " + readAll(folder_ / "stderr.log") + readAll(folder_ / "error.log");
    }
    return false;
}

// Does nothing without a running server, so the destructor can call it after an explicit stop().
// Waiting for the child keeps it from staying behind as a zombie.
void NginxServer::stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void NginxServer::put(const std::string& path, const std::vector<uint8_t>& bytes) {
    put(path, std::string(bytes.begin(), bytes.end()));
}

void NginxServer::put(const std::string& path, const std::string& text) {
    // The path has to be relative: joining an absolute path would replace root_ altogether.
    fs::path p = root_ / path;
    fs::create_directories(p.parent_path());
    // Opens each folder from the file's own up to root_, so "engines/a/x" treats engines/a and
    // then engines. The length comparison ends the walk if it never meets root_ exactly.
    for (fs::path d = p.parent_path(); d != root_ && d.string().size() > root_.string().size(); d = d.parent_path())
        fs::permissions(d, fs::perms::all, fs::perm_options::add);
    std::ofstream(p, std::ios::binary) << text;
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

// nginx logs a request when it finishes it, so the line may appear shortly after the client has
// its answer.
std::string NginxServer::accessLog() const { return readAll(folder_ / "access.log"); }

}  // namespace vk::test

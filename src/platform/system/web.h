#pragma once
// Web requests: HTTP GET (the body kept in memory or streamed to a file) and
// form POST, advanced once a frame. A request is a shared state that the
// caller polls (done, error, progress, bytes so far), as a timed sequence
// does once a frame.
//
// Backends: CurlWebService (libcurl's multi interface, polled once a frame,
// TLS verified, http and https only) and HeadlessWebService, whose replies
// tests script per address and per frame. Install one with
// vk::installWeb(world, service); the world's frame start then polls it.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vk {

class World;

struct WebRequestOptions {
    // Where a GET's body goes: empty keeps it in memory (text()), else the
    // bytes stream into this file (created or truncated), never into memory.
    std::filesystem::path bodyFile;
    // More body bytes than this fail the request with an error (-1: no cap).
    // A Content-Length above it fails before the body is read.
    int64_t maxBytes = 16 * 1024 * 1024;
    // The size the caller expects; progress is measured against it when the
    // server sends no Content-Length.
    int64_t expectedBytes = -1;
    // Giving up: no connection within this time, or the whole request
    // longer than totalTimeout seconds (0: no overall limit).
    float connectTimeout = 15;
    float totalTimeout = 0;
    // Hash the body as it arrives (bodySha256()), so a large download needs
    // no second pass over its file.
    bool hashBody = false;
};

class WebRequest {
public:
    enum class Method { Get, PostForm };

    const std::string& url() const { return url_; }
    Method method() const { return method_; }
    bool isDone() const { return done_; }
    // An error (transport failure, a status of 400 or more, a body over the
    // cap, a time-out, abort): the text says what. Empty without one.
    bool hasError() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    long responseCode() const { return status_; }
    // Body bytes received so far.
    int64_t downloadedBytes() const { return received_; }
    // The length the server announced (-1 when none).
    int64_t contentLength() const { return contentLength_; }
    // 0..1 over the Content-Length, else over the expected size; 1 once done
    // without an error when neither is known.
    float downloadProgress() const;
    // The body of a request kept in memory.
    const std::string& text() const { return body_; }
    // Lower-case hex SHA-256 of the whole body, once done without an error
    // (with options().hashBody); empty otherwise.
    const std::string& bodySha256() const { return sha256_; }
    const WebRequestOptions& options() const { return options_; }
    const std::vector<std::pair<std::string, std::string>>& form() const { return form_; }
    // Stops the request; it ends done with the error "aborted". The backend
    // closes its connection at its next poll.
    void abort();

    // ---- for backends
    WebRequest(std::string url, Method method, WebRequestOptions options,
               std::vector<std::pair<std::string, std::string>> form = {})
        : url_(std::move(url)), method_(method), options_(std::move(options)), form_(std::move(form)) {}
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    void setStatus(long code) { status_ = code; }
    void setContentLength(int64_t n) { contentLength_ = n; }
    // Takes body bytes: appended in memory or to the body file. False (and
    // the request fails) when they pass the cap or cannot be written.
    bool receive(const char* data, size_t size);
    void fail(std::string why);
    void finish();  // done; a status of 400 or more becomes an error
    bool aborted() const { return aborted_; }
    // The body file, open while bytes stream in; closed by finish and fail.
    void closeBodyFile();

private:
    std::string url_;
    Method method_;
    WebRequestOptions options_;
    std::vector<std::pair<std::string, std::string>> form_;
    bool done_ = false;
    bool aborted_ = false;
    std::string error_;
    long status_ = 0;
    int64_t received_ = 0;
    int64_t contentLength_ = -1;
    std::string body_;
    std::FILE* file_ = nullptr;
    bool fileOpened_ = false;
    void* hash_ = nullptr;  // the running digest (an EVP_MD_CTX) while hashBody
    std::string sha256_;
};

class WebService {
public:
    virtual ~WebService() = default;
    virtual std::shared_ptr<WebRequest> get(const std::string& url, WebRequestOptions options = {}) = 0;
    // A form POST (application/x-www-form-urlencoded) of the fields in order.
    virtual std::shared_ptr<WebRequest> postForm(const std::string& url,
                                                 std::vector<std::pair<std::string, std::string>> fields,
                                                 WebRequestOptions options = {}) = 0;
    // Advances every running request; the world's frame start calls it.
    virtual void poll() = 0;
};

// Puts the service on the world and polls it at every frame start.
void installWeb(World& world, std::shared_ptr<WebService> service);

// Percent-encodes a form value (a blank becomes "+").
std::string formEncode(std::string_view text);

// Replies scripted per address: each frame a running request receives the
// next chunk of its reply; a reply may stall (send nothing) for a number of
// frames, end with a transport error or answer a status.
class HeadlessWebService : public WebService {
public:
    struct Reply {
        long status = 200;
        std::string body;
        size_t bytesPerFrame = 1 << 20;
        bool announceLength = true;  // send a Content-Length
        // After this many body bytes, send nothing for stallFrames frames
        // (-1: never stall); with stallForever nothing more ever comes.
        int64_t stallAfterBytes = -1;
        int stallFrames = 0;
        bool stallForever = false;
        // After this many body bytes, the connection fails with this error.
        int64_t failAfterBytes = -1;
        std::string failure = "connection reset";
        int framesBeforeHeaders = 1;
    };
    void script(const std::string& url, Reply reply) { replies_[url] = std::move(reply); }

    std::shared_ptr<WebRequest> get(const std::string& url, WebRequestOptions options = {}) override;
    std::shared_ptr<WebRequest> postForm(const std::string& url, std::vector<std::pair<std::string, std::string>> fields,
                                         WebRequestOptions options = {}) override;
    void poll() override;

    // Every request made, in order.
    const std::vector<std::shared_ptr<WebRequest>>& requests() const { return made_; }
    size_t running() const { return running_.size(); }

private:
    struct Running {
        std::shared_ptr<WebRequest> request;
        Reply reply;
        bool found = false;
        size_t sent = 0;
        int wait = 0;
        bool stalled = false;
    };
    std::shared_ptr<WebRequest> start(std::shared_ptr<WebRequest> r);
    std::map<std::string, Reply> replies_;
    std::vector<std::shared_ptr<WebRequest>> made_;
    std::vector<Running> running_;
};

// libcurl's multi interface, one easy handle per request, polled once a
// frame without blocking. Certificates and host names are verified; only
// http and https are followed (redirects too).
class CurlWebService : public WebService {
public:
    CurlWebService();
    ~CurlWebService() override;
    std::shared_ptr<WebRequest> get(const std::string& url, WebRequestOptions options = {}) override;
    std::shared_ptr<WebRequest> postForm(const std::string& url, std::vector<std::pair<std::string, std::string>> fields,
                                         WebRequestOptions options = {}) override;
    void poll() override;
    size_t running() const;

private:
    struct Impl;
    static std::shared_ptr<WebRequest> startTransfer(Impl& impl, std::shared_ptr<WebRequest> r);
    std::unique_ptr<Impl> impl_;
};

}  // namespace vk

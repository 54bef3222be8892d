/*
 * Runs HTTP requests without blocking: a service starts a request and returns it at once, and
 * later calls to poll move it on, driven by the world's frame start. WebRequest gathers the body
 * in memory or a file, counts and hashes it, and ends once, through fail or finish, after which
 * done_ makes later calls do nothing. One service plays back canned replies frame by frame; the
 * other drives libcurl, whose callbacks feed the same request methods. Status has to be set before
 * finish, which turns 400 and above into an error.
 */
#include "platform/system/web.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/core/log.h"
#include "platform/core/world.h"

namespace vk {

// ---- WebRequest

float WebRequest::downloadProgress() const {
    // A length of zero or below counts as unknown and falls back to expectedBytes. With 50 bytes
    // of 200 received the result is 0.25; a body longer than announced is clamped to 1. With no
    // total at all, progress jumps from 0 to 1 on success.
    int64_t total = contentLength_ > 0 ? contentLength_ : options_.expectedBytes;
    if (total > 0) return std::clamp(static_cast<float>(static_cast<double>(received_) / static_cast<double>(total)), 0.0f, 1.0f);
    return done_ && error_.empty() ? 1.0f : 0.0f;
}

WebRequest::~WebRequest() {
    closeBodyFile();
    if (hash_) EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(hash_));
}

// Only marks the request; the service that runs it lets go of it at its next poll. A request that
// is already done keeps its result and is not marked aborted.
void WebRequest::abort() {
    if (done_) return;
    aborted_ = true;
    fail("aborted");
}

// Takes one chunk, or returns false to tell the caller to stop, with the reason already recorded
// by fail. The order matters: the cap is tested before anything is kept, and received_ grows only
// once the chunk is stored and hashed.
bool WebRequest::receive(const char* data, size_t size) {
    if (done_) return false;
    // A chunk that would cross the cap is refused whole: with maxBytes 10 and 8 received, 2 more
    // bytes pass and 3 fail. A negative maxBytes means no cap.
    if (options_.maxBytes >= 0 && received_ + static_cast<int64_t>(size) > options_.maxBytes) {
        fail("the body is larger than " + std::to_string(options_.maxBytes) + " bytes");
        return false;
    }
    if (options_.bodyFile.empty()) {
        body_.append(data, size);
    } else {
        // fileOpened_ stays true after the file is closed, unlike file_, so finish can tell a
        // written file from one never opened and does not truncate it with a second "wb".
        if (!fileOpened_) {
            fileOpened_ = true;
            file_ = std::fopen(options_.bodyFile.c_str(), "wb");
            if (!file_) {
                fail("cannot write " + options_.bodyFile.string() + ": " + std::strerror(errno));
                return false;
            }
        }
        if (!file_ || std::fwrite(data, 1, size, file_) != size) {
            fail("cannot write " + options_.bodyFile.string() + ": " + std::strerror(errno));
            return false;
        }
    }
    if (options_.hashBody) {
        if (!hash_) {
            hash_ = EVP_MD_CTX_new();
            EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(hash_), EVP_sha256(), nullptr);
        }
        EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(hash_), data, size);
    }
    received_ += static_cast<int64_t>(size);
    return true;
}

void WebRequest::closeBodyFile() {
    if (file_) {
        // fclose flushes what is still buffered, so a write error may show up only here. An
        // earlier error is kept, since it is closer to the cause.
        if (std::fclose(file_) != 0 && error_.empty()) error_ = "cannot write " + options_.bodyFile.string();
        file_ = nullptr;
    }
}

void WebRequest::fail(std::string why) {
    if (done_) return;
    // Closing comes first because it may set error_ itself; the reason passed in then replaces it.
    closeBodyFile();
    error_ = std::move(why);
    done_ = true;
}

// Ends a request whose body arrived in full. It can still end in an error, checked in this order:
// the file, then the HTTP status, then nothing more; the digest is written only when neither
// failed.
void WebRequest::finish() {
    if (done_) return;
    // An empty body still leaves the (empty) file the caller asked for.
    if (!options_.bodyFile.empty() && !fileOpened_) {
        fileOpened_ = true;
        file_ = std::fopen(options_.bodyFile.c_str(), "wb");
        if (!file_) {
            fail("cannot write " + options_.bodyFile.string() + ": " + std::strerror(errno));
            return;
        }
    }
    closeBodyFile();
    if (error_.empty() && status_ >= 400) error_ = "HTTP status " + std::to_string(status_);
    if (error_.empty() && options_.hashBody) {
        // With an empty body receive never made the context, so it is made here and the result is
        // the digest of zero bytes.
        if (!hash_) {
            hash_ = EVP_MD_CTX_new();
            EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(hash_), EVP_sha256(), nullptr);
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(hash_), digest, &len);
        static const char* hex = "0123456789abcdef";
        for (unsigned int i = 0; i < len; ++i) {
            // High half first: a byte of 0xAF gives "af", so the 32 bytes of SHA-256 become 64
            // characters.
            sha256_ += hex[digest[i] >> 4];
            sha256_ += hex[digest[i] & 15];
        }
    }
    done_ = true;
}

// ---- helpers

void installWeb(World& world, std::shared_ptr<WebService> service) {
    world.setService<WebService>(service);
    // The subscription holds the service weakly, so it does not keep it alive; once the service is
    // gone the callback does nothing.
    std::weak_ptr<WebService> weak = service;
    world.frameStarted().subscribe([weak] {
        if (auto s = weak.lock()) s->poll();
    });
}

// Encodes one name or value for a form body, byte by byte, so UTF-8 text becomes one escape per
// byte. "a b&c" gives "a+b%26c", and a literal plus becomes "%2B", which keeps it apart from a
// space. The unsigned char keeps both hex indexes within 0 to 15.
std::string formEncode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// ---- HeadlessWebService

std::shared_ptr<WebRequest> HeadlessWebService::start(std::shared_ptr<WebRequest> r) {
    made_.push_back(r);
    Running run;
    run.request = r;
    // The reply is looked up now, not in poll: a URL with no reply at this point fails at the
    // first poll, even if one is added later.
    if (auto it = replies_.find(r->url()); it != replies_.end()) {
        run.reply = it->second;
        run.found = true;
    }
    run.wait = run.reply.framesBeforeHeaders;
    running_.push_back(std::move(run));
    return r;
}

std::shared_ptr<WebRequest> HeadlessWebService::get(const std::string& url, WebRequestOptions options) {
    return start(std::make_shared<WebRequest>(url, WebRequest::Method::Get, std::move(options)));
}

std::shared_ptr<WebRequest> HeadlessWebService::postForm(const std::string& url,
                                                         std::vector<std::pair<std::string, std::string>> fields,
                                                         WebRequestOptions options) {
    return start(std::make_shared<WebRequest>(url, WebRequest::Method::PostForm, std::move(options), std::move(fields)));
}

// Moves each running request on by at most one step: a waiting frame, a stall, or one piece of
// body. Headers and the first piece can arrive in the same call, so an empty body with no wait
// finishes at once.
void HeadlessWebService::poll() {
    for (auto& run : running_) {
        WebRequest& r = *run.request;
        if (r.isDone()) continue;
        if (!run.found) {
            r.fail("could not resolve host of " + r.url());
            continue;
        }
        if (run.wait > 0) {
            --run.wait;
            continue;
        }
        const Reply& rep = run.reply;
        // Response code 0 means the headers have not been delivered yet.
        if (r.responseCode() == 0) {
            r.setStatus(rep.status);
            if (rep.announceLength) r.setContentLength(static_cast<int64_t>(rep.body.size()));
            auto cap = r.options().maxBytes;
            if (cap >= 0 && rep.announceLength && static_cast<int64_t>(rep.body.size()) > cap) {
                r.fail("the announced body of " + std::to_string(rep.body.size()) + " bytes is larger than " +
                       std::to_string(cap) + " bytes");
                continue;
            }
        }
        // With stallAfterBytes 10, bytesPerFrame 4 and stallFrames 3, the polls send 4, 4 and 2
        // bytes, then this one and the next three send none. The stalled flag lets the body go on
        // afterwards instead of stalling again.
        if (rep.stallAfterBytes >= 0 && static_cast<int64_t>(run.sent) >= rep.stallAfterBytes && !run.stalled) {
            if (rep.stallForever) continue;
            run.stalled = true;
            run.wait = rep.stallFrames;
            continue;
        }
        size_t n = std::min(rep.bytesPerFrame, rep.body.size() - run.sent);
        if (rep.stallAfterBytes >= 0 && !run.stalled)
            n = std::min(n, static_cast<size_t>(rep.stallAfterBytes) - run.sent);
        if (rep.failAfterBytes >= 0) n = std::min(n, static_cast<size_t>(std::max<int64_t>(0, rep.failAfterBytes - static_cast<int64_t>(run.sent))));
        if (n > 0 && !r.receive(rep.body.data() + run.sent, n)) continue;
        run.sent += n;
        // Tested before the end of the body, so a failure set at exactly the body's size still
        // fails. At 0 it fails before any byte is received.
        if (rep.failAfterBytes >= 0 && static_cast<int64_t>(run.sent) >= rep.failAfterBytes) {
            r.fail(rep.failure);
            continue;
        }
        if (run.sent == rep.body.size())
            r.finish();
    }
    // Removal waits until the loop is over, as erasing inside it would invalidate its iterators.
    running_.erase(std::remove_if(running_.begin(), running_.end(), [](const Running& x) { return x.request->isDone(); }),
                   running_.end());
}

// ---- CurlWebService

namespace {

// curl_global_init acts on the whole process, so all services share this flag.
std::once_flag curlInit;

// curl keeps raw pointers to this object, its postBody and its errorText, so it must stay at one
// address until the easy handle is cleaned up. It does not free the handle itself.
struct Transfer {
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    std::string postBody;
    char errorText[CURL_ERROR_SIZE] = {};
};

// Returning a count other than the one offered makes curl end the transfer with CURLE_WRITE_ERROR,
// which is how the returns of 0 below stop it.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    if (t->request->isDone()) return 0;  // aborted: make curl stop
    if (t->request->responseCode() == 0) {
        long code = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
        t->request->setStatus(code);
    }
    // An error status's body is not the content asked for; stop reading it.
    if (t->request->responseCode() >= 400) return 0;
    if (!t->request->receive(data, n)) return 0;
    return n;
}

// curl passes one header line per call, not null-terminated, for every response in a redirect
// chain.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    std::string_view line(data, n);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response (after a redirect): forget the previous one's length.
        t->request->setContentLength(-1);
        return n;
    }
    constexpr std::string_view key = "content-length:";
    if (line.size() > key.size()) {
        // Header names are case-insensitive, so only the name's part is lowered before comparing.
        std::string lower(line.substr(0, key.size()));
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        if (lower == key) {
            std::string value(line.substr(key.size()));
            char* end = nullptr;
            // For " 1234\r\n" strtoll skips the space and stops at the line end. Text without
            // digits gives 0, which downloadProgress treats as unknown.
            long long len = std::strtoll(value.c_str(), &end, 10);
            if (len >= 0) {
                t->request->setContentLength(len);
                auto cap = t->request->options().maxBytes;
                if (cap >= 0 && len > cap) {
                    t->request->fail("the announced body of " + std::to_string(len) + " bytes is larger than " +
                                     std::to_string(cap) + " bytes");
                    return 0;
                }
            }
        }
    }
    return n;
}

}  // namespace

struct CurlWebService::Impl {
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
};

CurlWebService::CurlWebService() : impl_(std::make_unique<Impl>()) {
    std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    impl_->multi = curl_multi_init();
}

// Each easy handle leaves the multi handle before either is freed, as curl requires. Requests
// still held by callers then end with an error instead of staying unfinished for ever.
CurlWebService::~CurlWebService() {
    for (auto& t : impl_->transfers) {
        curl_multi_remove_handle(impl_->multi, t->easy);
        curl_easy_cleanup(t->easy);
        t->request->fail("the web service was shut down");
    }
    curl_multi_cleanup(impl_->multi);
}

std::shared_ptr<WebRequest> CurlWebService::startTransfer(Impl& impl, std::shared_ptr<WebRequest> r) {
    auto t = std::make_unique<Transfer>();
    t->request = r;
    t->easy = curl_easy_init();
    // The caller still gets a request, already failed, and nothing is added to the transfers.
    if (!t->easy) {
        r->fail("cannot create a request");
        return r;
    }
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, r->url().c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // The limit is set for redirects too, so a server cannot send the transfer on to another
    // scheme.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    // The option is in seconds and curl wants milliseconds: 2.5 becomes 2500. Zero selects curl's
    // own default.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r->options().connectTimeout * 1000));
    if (r->options().totalTimeout > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r->options().totalTimeout * 1000));
    if (r->options().maxBytes >= 0)
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r->options().maxBytes));
    if (r->method() == WebRequest::Method::PostForm) {
        for (auto& [k, v] : r->form()) {
            if (!t->postBody.empty()) t->postBody += '&';
            t->postBody += formEncode(k) + "=" + formEncode(v);
        }
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // curl does not copy this buffer, so postBody must be complete here and not change
        // afterwards.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->postBody.size()));
    }
    curl_multi_add_handle(impl.multi, e);
    // Moving the unique_ptr leaves the Transfer where it is, so the pointers given to curl stay
    // valid.
    impl.transfers.push_back(std::move(t));
    return r;
}

std::shared_ptr<WebRequest> CurlWebService::get(const std::string& url, WebRequestOptions options) {
    return startTransfer(*impl_, std::make_shared<WebRequest>(url, WebRequest::Method::Get, std::move(options)));
}

std::shared_ptr<WebRequest> CurlWebService::postForm(const std::string& url,
                                                     std::vector<std::pair<std::string, std::string>> fields,
                                                     WebRequestOptions options) {
    return startTransfer(*impl_, std::make_shared<WebRequest>(url, WebRequest::Method::PostForm, std::move(options),
                                                              std::move(fields)));
}

// An aborted request is still counted until the next poll drops it.
size_t CurlWebService::running() const { return impl_->transfers.size(); }

void CurlWebService::poll() {
    int still = 0;
    curl_multi_perform(impl_->multi, &still);
    int left = 0;
    while (CURLMsg* m = curl_multi_info_read(impl_->multi, &left)) {
        if (m->msg != CURLMSG_DONE) continue;
        for (auto& t : impl_->transfers) {
            if (t->easy != m->easy_handle) continue;
            WebRequest& r = *t->request;
            long code = 0;
            curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
            // A response without a body never reached onBody, so its status is taken here, before
            // finish tests it. It stays 0 when no response came.
            if (r.responseCode() == 0) r.setStatus(code);
            // A request that failed in a callback or was aborted keeps that reason, which says
            // more than curl's write error.
            if (!r.isDone()) {
                CURLcode rc = m->data.result;
                // onBody stops an error response on purpose, so for a 404 the write error is
                // expected and finish reports "HTTP status 404".
                if (rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && code >= 400)) {
                    r.finish();
                } else {
                    std::string why = t->errorText[0] ? t->errorText : curl_easy_strerror(rc);
                    r.fail(why);
                }
            }
        }
    }
    // Drop finished and aborted transfers.
    for (auto it = impl_->transfers.begin(); it != impl_->transfers.end();) {
        // Done after the messages are read, because removing a handle invalidates its message.
        // Aborted requests are caught here even when curl has reported nothing for them.
        if ((*it)->request->isDone()) {
            curl_multi_remove_handle(impl_->multi, (*it)->easy);
            curl_easy_cleanup((*it)->easy);
            it = impl_->transfers.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vk

// Web requests over the scripted backend: progress, errors, the body cap,
// streaming to a file, form encoding; and the libcurl backend's refusals.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/world.h"
#include "platform/system/bundle.h"
#include "platform/system/web.h"
#include "scratch_folder.h"

namespace vk {
namespace {

// The frame limit keeps a stalled request from hanging the test, so a return does not prove that r
// is done. Each poll serves the whole service, so other open requests can advance too.
void pollUntilDone(WebService& web, WebRequest& r, int frames = 100) {
    for (int i = 0; i < frames && !r.isDone(); ++i) web.poll();
}

TEST(Web, ProgressOverTheLengthOrTheExpectedSize) {
    HeadlessWebService web;
    HeadlessWebService::Reply reply;
    reply.body = std::string(1000, 'x');
    reply.bytesPerFrame = 250;
    web.script("http://a.test/known", reply);
    reply.announceLength = false;
    web.script("http://a.test/unknown", reply);

    auto known = web.get("http://a.test/known");
    WebRequestOptions expecting;
    expecting.expectedBytes = 2000;
    auto unknown = web.get("http://a.test/unknown", expecting);
    auto neither = web.get("http://a.test/unknown");
    web.poll();  // headers
    web.poll();
    // The second poll brought one slice of 250 bytes: 250 of the announced 1000 is 0.25, and 250
    // of the expected 2000 is 0.125. With neither number there is no total to divide by, so
    // progress stays at 0 until the end.
    EXPECT_FLOAT_EQ(known->downloadProgress(), 0.25f);
    EXPECT_FLOAT_EQ(unknown->downloadProgress(), 0.125f);
    EXPECT_FLOAT_EQ(neither->downloadProgress(), 0.0f);
    pollUntilDone(web, *neither);
    pollUntilDone(web, *known);
    EXPECT_FLOAT_EQ(known->downloadProgress(), 1.0f);
    EXPECT_FLOAT_EQ(neither->downloadProgress(), 1.0f);  // done, nothing announced
    EXPECT_EQ(known->text(), reply.body);
    EXPECT_FALSE(known->hasError());
}

TEST(Web, ErrorsAndTheCap) {
    HeadlessWebService web;
    HeadlessWebService::Reply missing;
    missing.status = 404;
    web.script("http://a.test/missing", missing);
    HeadlessWebService::Reply big;
    big.body = std::string(5000, 'y');
    big.announceLength = false;
    big.bytesPerFrame = 1000;
    web.script("http://a.test/big", big);

    auto r404 = web.get("http://a.test/missing");
    pollUntilDone(web, *r404);
    EXPECT_EQ(r404->error(), "HTTP status 404");
    auto nohost = web.get("http://b.test/");
    pollUntilDone(web, *nohost);
    EXPECT_TRUE(nohost->hasError());
    WebRequestOptions capped;
    capped.maxBytes = 3000;
    auto over = web.get("http://a.test/big", capped);
    pollUntilDone(web, *over);
    // Three slices of 1000 bytes just reach the cap; the fourth would pass it. With no length
    // announced, the excess shows only while the body arrives.
    EXPECT_NE(over->error().find("larger than 3000 bytes"), std::string::npos);
    EXPECT_LE(over->downloadedBytes(), 3000);
    big.announceLength = true;
    web.script("http://a.test/big", big);
    auto announced = web.get("http://a.test/big", capped);
    web.poll();
    web.poll();
    EXPECT_TRUE(announced->isDone());  // refused on its announced length, before the body
    EXPECT_EQ(announced->downloadedBytes(), 0);
}

TEST(Web, BodyStreamsIntoAFileAndIsHashedOnTheWay) {
    test::ScratchFolder folder;
    HeadlessWebService web;
    HeadlessWebService::Reply reply;
    reply.body = std::string(100000, 'z');
    reply.bytesPerFrame = 7000;
    web.script("http://a.test/file", reply);
    WebRequestOptions o;
    o.bodyFile = folder / "body.part";
    o.hashBody = true;
    auto r = web.get("http://a.test/file", o);
    // 100000 bytes in slices of 7000 take 15 frames, well within the default limit of 100. The
    // hash is thus built up piece by piece and must equal the hash of the whole body.
    pollUntilDone(web, *r);
    EXPECT_TRUE(r->text().empty());
    EXPECT_EQ(test::readFileText(folder / "body.part"), reply.body);
    EXPECT_EQ(r->bodySha256(), sha256Hex(reply.body));
}

TEST(Web, FormEncodingAndAbort) {
    // The text is encoded as one value, so "=" and "&" are escaped too, and a blank becomes "+".
    EXPECT_EQ(formEncode("id=42&x y"), "id%3D42%26x+y");
    EXPECT_EQ(formEncode("a-b_c.d~"), "a-b_c.d~");
    HeadlessWebService web;
    HeadlessWebService::Reply r;
    r.body = "abc";
    r.stallAfterBytes = 1;
    r.stallForever = true;
    web.script("http://a.test/", r);
    auto req = web.get("http://a.test/");
    web.poll();
    // The reply stalls for ever after one byte, so only abort can end the request, and it must do
    // so without another poll.
    req->abort();
    EXPECT_TRUE(req->isDone());
    EXPECT_EQ(req->error(), "aborted");
}

TEST(Web, CurlRefusesOtherSchemes) {
    CurlWebService web;
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/"}) {
        auto r = web.get(url);
        pollUntilDone(web, *r, 1000);
        // Shows that the loop ended because the request finished, not because its 1000 frames ran
        // out; a refusal has to arrive as an error with no body.
        EXPECT_TRUE(r->isDone()) << url;
        EXPECT_TRUE(r->hasError()) << url;
        EXPECT_TRUE(r->text().empty()) << url;
    }
}

}  // namespace
}  // namespace vk

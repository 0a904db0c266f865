// The web facility against a real HTTP server on this machine: what arrives, what is refused, and the
// limits that hold whatever the server does; the addresses that may be opened; the kept copies.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

#include "platform/core/world.h"
#include "platform/host/web.h"
#include "platform/host/web_cache.h"
#include "platform/render/texture.h"
#include "support/test_web_server.h"

namespace tt {
namespace {

class WebTest : public ::testing::Test {
 protected:
    // Web keeps its state in statics, so requests and records of an earlier test would otherwise
    // show up in the counts here. A failed ASSERT in SetUp also keeps the test body from running.
    void SetUp() override {
        Web::ResetForTests();
        ASSERT_TRUE(server.Start());
    }
    void TearDown() override {
        Web::ResetForTests();
        server.Stop();
    }
    // Polls (as the frames do) until the request is done or `seconds` of real time have passed.
    void Await(const std::shared_ptr<WebRequest>& r, float seconds = 10) {
        // The deadline keeps a stuck request from hanging the suite. Running out of time is not
        // reported here, so callers must check done() or ok() themselves. The steady clock is used
        // because changes to the wall clock do not move it.
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (!r->done() && std::chrono::steady_clock::now() < end) {
            Web::Poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    test::TestWebServer server{test::AdFixtures()};
};

TEST_F(WebTest, TextAndPicturesArrive) {
    // The handles are kept in locals for the whole test, since a request is cancelled once its
    // last handle is gone.
    auto text = Web::Get(server.Url("/ok/ad/AdConfig.json"));
    auto picture = Web::GetPicture(server.Url("/ok/ad/Texture/big_7.jpg"));
    auto button = Web::GetPicture(server.Url("/ok/ad/Texture/button_7.png"));
    EXPECT_FALSE(text->done());  // nothing waits in the call itself
    // The list copies the shared pointers, not the requests. Polling is global, so waiting for the
    // first request also moves the other two on.
    for (auto& r : {text, picture, button}) Await(r);
    ASSERT_TRUE(text->ok()) << text->error();
    EXPECT_EQ(text->status(), 200);
    EXPECT_NE(text->body().find("ADItemMessages"), std::string::npos);
    ASSERT_TRUE(picture->ok()) << picture->error();
    EXPECT_EQ(picture->texture()->width(), 760);
    EXPECT_EQ(picture->texture()->height(), 200);
    ASSERT_TRUE(button->ok()) << button->error();
    EXPECT_EQ(button->texture()->width(), 240);
}

TEST_F(WebTest, EveryFaultOfTheServerIsAFailureWithinTheLimits) {
    struct Case {
        const char* path;
        bool picture;
    };
    const Case cases[] = {
        {"/error500/ad/AdConfig.json", false},      {"/huge/ad/AdConfig.json", false},
        {"/huge/ad/Texture/big_7.jpg", true},       {"/redirecthttp/ad/AdConfig.json", false},
        {"/notimage/ad/Texture/big_7.jpg", true},   {"/garbage/ad/Texture/button_7.png", true},
        {"/stall/ad/AdConfig.json", false},         {"/ok/ad/missing.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The request's own limit of 1000 ms is well under the 5 seconds given to Await, so the
        // stalled case has to end by its own limit and not by the test giving up. Text may take
        // 256 × 1024 = 262144 bytes, pictures their own maximum.
        WebLimits limits{.maxBytes = c.picture ? Web::kMaxPictureBytes : 256 * 1024, .connectMs = 1000, .totalMs = 1000};
        auto r = c.picture ? Web::GetPicture(server.Url(c.path), limits) : Web::Get(server.Url(c.path), limits);
        Await(r, 5);
        // Await returns quietly on a timeout, so this must be fatal: the checks below only mean
        // something for a finished request.
        ASSERT_TRUE(r->done());
        EXPECT_FALSE(r->ok());
        EXPECT_FALSE(r->error().empty());
        EXPECT_LE(r->body().size(), limits.maxBytes);
        EXPECT_EQ(r->texture(), nullptr);
    }
    // one request each: nothing is asked again behind the caller's back
    EXPECT_EQ(server.Requests("redirecthttp"), 1);
    // The server is a fixture member and so new for each test. Only the missing.json case uses the
    // "ok" path here, which makes the expected count 1.
    EXPECT_EQ(server.Requests("ok"), 1);
}

TEST_F(WebTest, RefusedAddressesNeverReachTheNetwork) {
    // In the fourth address the part before the @ is user information and the host is example.com,
    // so a check that only looked at the start of the text would take it for this machine.
    for (const char* url : {"http://example.com/ad/AdConfig.json", "ftp://127.0.0.1/x", "file:///etc/passwd",
                            "http://127.0.0.1@example.com/x", "javascript:alert(1)", "", "127.0.0.1/x"}) {
        SCOPED_TRACE(url);
        auto r = Web::Get(url);
        // A refusal is complete when Get returns, with no Poll in between, so callers can meet a
        // request that is done from the start.
        EXPECT_TRUE(r->done());
        EXPECT_FALSE(r->ok());
    }
    EXPECT_EQ(Web::activeCount(), 0);
    // Plain http is accepted for this machine only, while https may go to other hosts; the first
    // refused address above is the http counterpart.
    EXPECT_TRUE(Web::IsFetchAllowed("https://promo.brambly.example/ad/"));
    EXPECT_TRUE(Web::IsFetchAllowed("http://localhost:8080/ad/"));
}

TEST_F(WebTest, ADroppedRequestIsCancelled) {
    // The stalling path keeps the request open, so the count of 1 after the first Poll cannot be
    // upset by an early answer.
    auto r = Web::Get(server.Url("/stall/ad/AdConfig.json"));
    Web::Poll();
    EXPECT_EQ(Web::activeCount(), 1);
    // This is the only handle. The cancelled request leaves the active count by the next Poll,
    // which is why one follows before the count is read.
    r.reset();
    Web::Poll();
    EXPECT_EQ(Web::activeCount(), 0);
}

TEST(WebOpenTest, OnlyStoreLinksOpenAndAreRecorded) {
    Web::ResetForTests();
    struct Case {
        const char* url;
        bool opens;
    };
    // The first six open. Among the refused are addresses with an accepted prefix but a shell
    // character, a space or a line break in the rest, so matching the prefix is not enough. The
    // scheme counts as well: the Play address that opens with https is refused with http.
    const Case cases[] = {
        {"market://details?id=com.brambly.app9", true},
        {"https://play.google.com/store/apps/details?id=x", true},
        {"amzn://apps/android?p=x", true},
        {"appmarket://details?id=x", true},
        {"itms-apps://apps.apple.com/app/id1", true},
        {"https://apps.apple.com/app/id1", true},
        {"market://details?id=", false},  // nothing after the prefix
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"intent://details?id=x#Intent;scheme=market;end", false},
        {"http://play.google.com/store/apps/details?id=x", false},
        {"https://evil.example/store/apps/", false},
        {"market://details?id=x;rm -rf ~", false},
        {"market://details?id=x|sh", false},
        {"market://details?id=$(reboot)", false},
        {"market://details?id=x`id`", false},
        {"market://details?id=x\ny", false},
        {"market://details?id=x y", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Web::OpenAddress(c.url), c.opens);
    }
    // Six cases above are expected to open, so a refused address must leave no record.
    EXPECT_EQ(Web::openedAddresses().size(), 6u);
    EXPECT_EQ(Web::DesktopAddressFor("market://details?id=x"), "https://play.google.com/store/apps/details?id=x");
    EXPECT_EQ(Web::DesktopAddressFor("itms-apps://apps.apple.com/app/id1"), "https://apps.apple.com/app/id1");
    // These are plain tests without the fixture, so the recorded addresses have to be cleared here
    // or they would carry over into later tests.
    Web::ResetForTests();
}

TEST(WebPictureTest, OnlyPngAndJpegWithinTheirSize) {
    // The PNG header below is built with an explicit length because it contains zero bytes, at
    // which a plain C string would end.
    std::string error;
    // a PNG whose header claims 4000 × 10 pixels is refused before anything is decoded
    std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x0f\xa0\0\0\0\x0a\x08\x06\0\0\0", 29);
    EXPECT_EQ(Web::DecodePicture(png, Web::kMaxPictureSide, error), nullptr);
    EXPECT_NE(error.find("4000"), std::string::npos) << error;
    EXPECT_EQ(Web::DecodePicture("<svg xmlns='http://www.w3.org/2000/svg' width='9' height='9'/>", 2048, error), nullptr);
    EXPECT_EQ(Web::DecodePicture("GIF89a....", 2048, error), nullptr);
    std::ifstream in(test::AdFixtures() + "/Texture/big_20.jpg", std::ios::binary);
    std::string jpeg((std::istreambuf_iterator<char>(in)), {});
    auto t = Web::DecodePicture(jpeg, 2048, error);
    ASSERT_NE(t, nullptr) << error;
    EXPECT_EQ(t->width(), 1024);
    // The same picture passes with a limit of 2048 and is refused with 1000, since its width is
    // 1024: too large a picture is refused, not scaled down.
    EXPECT_EQ(Web::DecodePicture(jpeg, 1000, error), nullptr);
    // The first 300 bytes still start like a JPEG, so this shows that a cut-off picture gives null
    // and not a partly filled texture.
    EXPECT_EQ(Web::DecodePicture(jpeg.substr(0, 300), 2048, error), nullptr);
}

TEST(WebCacheTest, KeepsCopiesDropsDamagedOnesAndStaysWithinItsCap) {
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time out of each other's folder. Ids are reused, so
    // anything left under this name is removed before the cache is pointed at it.
    const fs::path dir = fs::temp_directory_path() / ("tt-webcache-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    WebCache::SetFolder(dir.string());
    const std::string a = "https://promo.brambly.example/ad/AdConfig.json";
    EXPECT_FALSE(WebCache::Get(a));
    ASSERT_TRUE(WebCache::Put(a, "{\"Type\": 0}"));
    EXPECT_EQ(WebCache::Get(a), "{\"Type\": 0}");
    // named by the address's hash, never by what the address says
    EXPECT_TRUE(fs::exists(dir / WebCache::FileNameFor(a)));
    // Without a slash the name cannot lead out of the cache folder, even for an address that looks
    // like a relative path.
    EXPECT_EQ(WebCache::FileNameFor("../../x").find('/'), std::string::npos);
    // a damaged copy is dropped
    {
        // Opening for both reading and writing keeps the contents; writing alone would empty the
        // file. Only the last byte is then overwritten, so the length stays the same and the
        // damage can be noticed only from the contents.
        std::fstream f(dir / WebCache::FileNameFor(a), std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(-1, std::ios::end);
        f.put('!');
    }
    EXPECT_FALSE(WebCache::Get(a));
    // The file is looked for after the failed Get, since it is reading the copy that finds the
    // damage and drops it.
    EXPECT_FALSE(fs::exists(dir / WebCache::FileNameFor(a)));
    // the oldest go first once the folder is full
    const std::string mib(1024 * 1024, 'x');
    // Twenty copies of 1 MiB make 20 MiB, more than the folder may hold, so copy 0 has to be gone
    // by the end while copy 19, the newest, remains.
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(WebCache::Put("https://a.example/" + std::to_string(i), mib));
    std::uintmax_t total = 0;
    // Whole file sizes are added up, so whatever the cache stores beside the body counts towards
    // the cap too.
    for (const auto& e : fs::directory_iterator(dir)) total += e.file_size();
    EXPECT_LE(total, WebCache::kMaxBytes);
    EXPECT_FALSE(WebCache::Get("https://a.example/0"));
    EXPECT_TRUE(WebCache::Get("https://a.example/19"));
    // The folder is a static setting that outlives this test, so it is changed before the
    // directory is deleted.
    WebCache::SetFolder("");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tt

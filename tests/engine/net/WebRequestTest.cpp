/*
 * Runs web requests against a local content server and checks what the caller ends up with. A test
 * puts content or a rule on the server, starts a request through the fixture's net, and keeps
 * polling with RunUntil or RunUntilDone until the request is done. Only then are the error,
 * status, body or file final, though the byte count can be read on the way. Bodies go to memory
 * with Get or to a target path with GetToFile, and an empty Error() stands for success. Limits and
 * certificates are set through WebRequests::SetSettings before the request that needs them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/engine/net/NetFixture.h"

namespace vireo::test {
namespace {

using engine::WebRequest;
using engine::WebRequests;
namespace web_error = engine::web_error;

TEST_F(NetTest, GetToMemoryDeliversBodyStatusAndLength) {
    const std::string body = Pattern(100000);
    Serve("data.bin", body);
    auto r = net.Get(server.Url("/data.bin"));
    ASSERT_TRUE(RunUntilDone(*r));
    EXPECT_EQ(r->Error(), "");
    EXPECT_TRUE(r->Succeeded());
    EXPECT_EQ(r->ResponseCode(), 200);
    EXPECT_EQ(r->ContentLength(), 100000);
    EXPECT_EQ(r->BytesReceived(), 100000);
    EXPECT_EQ(r->Text(), body);
    EXPECT_EQ(r->FilePath(), std::filesystem::path());
}

TEST_F(NetTest, GetToFileReplacesTheTargetOnlyWhenComplete) {
    const std::string body = Pattern(48 * 1024);
    Serve("big.bin", body);
    // 48 KiB at 96 KiB per second takes about half a second, long enough for the polling below to
    // see the transfer half done.
    server.SetRule("/big.bin", {.bytesPerSecond = 96 * 1024});
    const auto target = out / "sub" / "big.bin";
    std::filesystem::create_directories(target.parent_path());
    // The temporary stream closes at the end of this statement, so "old" is on disk before the
    // request starts.
    std::ofstream(target) << "old";

    auto r = net.GetToFile(server.Url("/big.bin"), target);
    bool sawPartial = false;
    ASSERT_TRUE(RunUntil([&] {
        if (!r->IsDone() && r->BytesReceived() > 0) {
            sawPartial = true;
            EXPECT_EQ(ReadFile(target), "old");  // the target is untouched while the body arrives
        }
        return r->IsDone();
    }));
    // Without this, a transfer that finished between two polls would skip the check on the old
    // content and still pass.
    EXPECT_TRUE(sawPartial);
    EXPECT_EQ(r->Error(), "");
    EXPECT_EQ(r->FilePath(), target);
    EXPECT_EQ(r->BytesReceived(), 48 * 1024);
    EXPECT_TRUE(r->Bytes().empty());  // streamed, not kept
    EXPECT_EQ(ReadFile(target), body);
    EXPECT_EQ(Listing(target.parent_path()), std::vector<std::string>{"big.bin"});  // no temp file
}

TEST_F(NetTest, GetToFileMakesMissingFolders) {
    Serve("a.txt", "alpha");
    // Nothing here creates x or y, unlike the test above, so the request has to make both levels.
    const auto target = out / "x" / "y" / "a.txt";
    auto r = net.GetToFile(server.Url("/a.txt"), target);
    ASSERT_TRUE(RunUntilDone(*r));
    EXPECT_EQ(r->Error(), "");
    EXPECT_EQ(ReadFile(target), "alpha");
}

TEST_F(NetTest, ProgressGrowsDuringAThrottledTransfer) {
    const std::size_t size = 40 * 1024;
    Serve("slow.bin", Pattern(size));
    server.SetRule("/slow.bin", {.bytesPerSecond = 80 * 1024});
    auto r = net.Get(server.Url("/slow.bin"));
    std::vector<std::int64_t> seen;
    ASSERT_TRUE(RunUntil([&] {
        // Records a count only when it differs from the last one, and before testing IsDone, so
        // the final count is always the last entry.
        if (seen.empty() || seen.back() != r->BytesReceived()) seen.push_back(r->BytesReceived());
        return r->IsDone();
    }));
    EXPECT_EQ(r->Error(), "");
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // The starting 0 and the full size do not count as progress; only values strictly between them
    // do.
    const auto between = std::count_if(seen.begin(), seen.end(), [&](std::int64_t n) {
        return n > 0 && n < static_cast<std::int64_t>(size);
    });
    EXPECT_GE(between, 4);
    EXPECT_EQ(seen.back(), static_cast<std::int64_t>(size));
}

TEST_F(NetTest, PostSendsUrlEncodedFormFields) {
    // The values hold what would break a form if sent raw: & and = split fields, + and % have
    // meanings of their own, and the last two bytes of mailBody are one UTF-8 letter. The
    // recipient covers the marks that stay as they are: dot, hyphen, underscore and tilde.
    const WebRequests::FormFields fields = {
        {"mailObject", "Hello & welcome = yes"},
        {"mailBody", "line 1\nline 2 + 50% \xC3\xA9"},
        {"recipient", "a.b-c_d~e@example.com"},
    };
    // A space becomes %20 rather than +, and a multi-byte letter is escaped byte by byte, here as
    // %C3%A9.
    const std::string encoded =
        "mailObject=Hello%20%26%20welcome%20%3D%20yes&"
        "mailBody=line%201%0Aline%202%20%2B%2050%25%20%C3%A9&"
        "recipient=a.b-c_d~e%40example.com";
    EXPECT_EQ(WebRequests::EncodeForm(fields), encoded);

    auto r = net.PostForm(server.Url("/relay"), fields);
    ASSERT_TRUE(RunUntilDone(*r));
    EXPECT_EQ(r->Error(), "");
    EXPECT_EQ(r->GetMethod(), WebRequest::Method::Post);
    EXPECT_EQ(r->Text(), encoded);  // the server echoes what it received
    const auto received = server.LastRequest("/relay");
    ASSERT_TRUE(received);
    EXPECT_EQ(received->method, "POST");
    EXPECT_EQ(received->contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(received->body, encoded);
    // Both lists are sorted so that only the pairs matter here; the order on the wire is already
    // fixed by the body check above.
    auto form = received->form;
    auto expected = fields;
    std::sort(form.begin(), form.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(form, expected);  // the server decodes exactly the fields that were sent
}

TEST_F(NetTest, ABodyFilterDecodesWhileStreaming) {
    const std::string body = Pattern(300000);
    Serve("coded.bin", body);
    server.SetRule("/coded.bin", {.byteShift = 13});
    // Subtracts in place and wraps at 256: an original 250 arrives as 7, and 7 - 13 gives 250
    // again. Each byte is decoded on its own, so it does not matter where the stream is cut into
    // pieces.
    const WebRequests::BodyFilter unshift = [](std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(data[i] - 13);
    };
    auto toMemory = net.Get(server.Url("/coded.bin"), unshift);
    auto toFile = net.GetToFile(server.Url("/coded.bin"), out / "coded.bin", unshift);
    // Passes the same filter, to show that it is not applied to the body of a failed request.
    auto errorPage = net.Get(server.Url("/missing"), unshift);
    ASSERT_TRUE(
        RunUntil([&] { return toMemory->IsDone() && toFile->IsDone() && errorPage->IsDone(); }));
    EXPECT_EQ(toMemory->Text(), body);
    EXPECT_EQ(ReadFile(out / "coded.bin"), body);
    EXPECT_EQ(errorPage->Text(), "404\n");  // error pages are kept as sent
}

TEST_F(NetTest, SpacesAndNonAsciiInAddressesAreEncoded) {
    // The content is stored under the unescaped path and requested by that same path, so whatever
    // escaping is used on the way must decode to exactly these bytes.
    server.SetContent("/my files/caf\xC3\xA9 menu.txt", "menu");
    const std::string url = server.Url("/my files/caf\xC3\xA9 menu.txt");
    auto r = net.Get(url);
    ASSERT_TRUE(RunUntilDone(*r));
    EXPECT_EQ(r->Error(), "");
    EXPECT_EQ(r->Text(), "menu");
    EXPECT_EQ(r->Url(), url);  // the address as given
}

TEST_F(NetTest, RedirectsAreFollowed) {
    Serve("new.txt", "moved here");
    server.SetRedirect("/old.txt", "/new.txt", 301);
    auto r = net.Get(server.Url("/old.txt"));
    ASSERT_TRUE(RunUntilDone(*r));
    EXPECT_EQ(r->Error(), "");
    // The status is that of the final response, not the 301 that led to it.
    EXPECT_EQ(r->ResponseCode(), 200);
    EXPECT_EQ(r->Text(), "moved here");
}

TEST_F(NetTest, ManyParallelTransfersAllArrive) {
    std::vector<std::unique_ptr<WebRequest>> requests;
    for (int i = 0; i < 24; ++i) {
        // Sizes run from 20000 to 20023, so a body that landed in another request's file would
        // fail the comparison.
        Serve("f" + std::to_string(i), Pattern(20000 + static_cast<std::size_t>(i)));
        requests.push_back(
            net.GetToFile(server.Url("/f" + std::to_string(i)), out / ("f" + std::to_string(i))));
    }
    ASSERT_TRUE(RunUntil([&] {
        return std::all_of(requests.begin(), requests.end(), [](auto& r) { return r->IsDone(); });
    }));
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(requests[i]->Error(), "");
        EXPECT_EQ(ReadFile(out / ("f" + std::to_string(i))),
                  Pattern(20000 + static_cast<std::size_t>(i)));
    }
    // The finished requests are still held in the vector, so the count has to drop on completion
    // and not when a request is destroyed.
    EXPECT_EQ(net.PendingCount(), 0u);
}

TEST_F(NetTest, MemoryBodiesAreBounded) {
    engine::WebRequestSettings settings;
    settings.maxMemoryBodyBytes = 1000;
    // Must come before Get, so that the limit of 1000 is in force when the 5000-byte body arrives.
    WebRequests::SetSettings(settings);
    Serve("big.bin", Pattern(5000));
    auto r = net.Get(server.Url("/big.bin"));
    ASSERT_TRUE(RunUntilDone(*r));
    EXPECT_EQ(r->Error(), web_error::kTooLarge);
    // The test allows part of the body to be kept, as long as it stays within the limit.
    EXPECT_LE(r->Bytes().size(), 1000u);
}

TEST_F(NetTest, TlsCertificatesAreVerified) {
    // Uses the same root folder as the fixture's server, so the file placed by Serve below is
    // found here too.
    ContentServer secure({.root = www, .tls = true});
    engine::World
        w;  // destroyed first, so its kept-alive connection closes before the server stops
    WebRequests& n = WebRequests::Of(w);
    Serve("s.txt", "secret");

    auto untrusted = n.Get(secure.Url("/s.txt"));
    ASSERT_TRUE(RunUntil(w, n, [&] { return untrusted->IsDone(); }));
    EXPECT_EQ(untrusted->Error(), web_error::kCertificate);
    // The connection is refused during the handshake, before a path is sent, so the server must
    // not have counted a request.
    EXPECT_EQ(secure.RequestCount("/s.txt"), 0);

    engine::WebRequestSettings settings;
    // Verification stays on: the server's own certificate becomes the accepted authority, and the
    // same WebRequests object must pick that up for its next request.
    settings.caFile = secure.CertificateFile().string();
    WebRequests::SetSettings(settings);
    auto trusted = n.Get(secure.Url("/s.txt"));
    ASSERT_TRUE(RunUntil(w, n, [&] { return trusted->IsDone(); }));
    EXPECT_EQ(trusted->Error(), "");
    EXPECT_EQ(trusted->Text(), "secret");
}

}  // namespace
}  // namespace vireo::test

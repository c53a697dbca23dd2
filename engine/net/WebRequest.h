#pragma once
// One HTTP request made through WebRequests: its progress, result and body. A request is
// owned by whoever asked for it; dropping it aborts the transfer.
//
//   std::unique_ptr<engine::WebRequest> request = net.Get(url);
//   request->OnComplete([](engine::WebRequest& r) {            // at DeliverCompletions
//       if (r.Error().empty()) Use(r.Text()); else Log::Error("{0}", r.Error());
//   });
//   // or poll, e.g. in a routine:
//   while (!request->IsDone()) co_await NextFrame();
//   float shown = request->BytesReceived() / 1048576.f;
//
// Everything changes only while WebRequests::Poll runs (for a world's service: at
// FrameStep::DeliverCompletions), except what Abort() does at once. Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class WebRequests;
struct WebTransfer;  // the transfer's libcurl side, private to WebRequests.cpp

class WebRequest {
public:
    enum class Method { Get, Post };

    // A running transfer is aborted; its completion callback never runs.
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& Url() const { return url_; }
    Method GetMethod() const { return method_; }

    // True once the request has ended, successfully or not.
    bool IsDone() const { return done_; }
    // Empty while running and on success; otherwise a text of WebErrors.h (an HTTP status of
    // 400 or more gives "HTTP/1.1 {code} {reason}").
    const std::string& Error() const { return error_; }
    bool Succeeded() const { return done_ && error_.empty(); }
    // The status code of the last response (after redirects); 0 before one arrived.
    long ResponseCode() const { return responseCode_; }
    // Body bytes received so far.
    std::int64_t BytesReceived() const { return bytesReceived_; }
    // The body's announced length (Content-Length); -1 when unknown.
    std::int64_t ContentLength() const { return contentLength_; }

    // Ends the transfer now: IsDone() is true and Error() is web_error::kAborted at once, the
    // completion callback is dropped unrun, and a file target is left as it was. Nothing
    // happens when the request is already done.
    void Abort();

    // The body of a request to memory (also kept for error statuses); empty for a file target.
    const std::vector<std::uint8_t>& Bytes() const { return body_; }
    std::string_view Text() const {
        return {reinterpret_cast<const char*>(body_.data()), body_.size()};
    }
    std::vector<std::uint8_t> TakeBytes() { return std::move(body_); }

    // The file a GetToFile request writes; empty for a request to memory. The file appears
    // (or is replaced) only when the whole body has arrived with a status below 400.
    const std::filesystem::path& FilePath() const { return filePath_; }

    // Called once when the request ends (not after Abort), inside WebRequests::Poll. The
    // callback may destroy this request.
    void OnComplete(std::function<void(WebRequest&)> callback) {
        onComplete_ = std::move(callback);
    }

private:
    friend class WebRequests;
    friend struct WebTransfer;
    WebRequest(WebRequests& owner, std::string url, Method method);

    WebRequests* owner_;  // null once detached (done, or the service destroyed)
    std::string url_;
    Method method_;
    std::filesystem::path filePath_;
    bool done_ = false;
    std::string error_;
    long responseCode_ = 0;
    std::int64_t bytesReceived_ = 0;
    std::int64_t contentLength_ = -1;
    std::vector<std::uint8_t> body_;
    std::function<void(WebRequest&)> onComplete_;
    std::unique_ptr<WebTransfer> transfer_;
};

}  // namespace engine

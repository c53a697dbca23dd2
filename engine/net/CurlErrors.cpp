/*
 * Translates a libcurl result code into the engine's error texts. Failures with one clear meaning
 * get a fixed text, while the others get a prefix followed by libcurl's own detail. Send and
 * receive errors are examined further, because a connection reset is reported under those general
 * codes.
 */
#include "engine/net/CurlErrors.h"

#include <curl/curl.h>

#include <cerrno>
#include <string_view>

#include "engine/net/WebErrors.h"

namespace engine {

namespace {

// Prefers the detail of this particular transfer and falls back to libcurl's generic text for the
// code when the detail is null or empty.
std::string WithDetail(std::string_view prefix, CURLcode code, const char* detail) {
    std::string text(prefix);
    text += detail && *detail ? detail : curl_easy_strerror(code);
    return text;
}

// The error number is tested first; the message search covers cases where it does not show the
// reset. For example, "Recv failure: Connection reset by peer" matches with osErrno 0.
bool IsReset(int osErrno, const char* detail) {
    if (osErrno == ECONNRESET || osErrno == EPIPE || osErrno == ECONNABORTED) return true;
    // A string_view must not be built from a null pointer.
    const std::string_view d = detail ? detail : "";
    return d.find("reset by peer") != std::string_view::npos ||
           d.find("Broken pipe") != std::string_view::npos;
}

}  // namespace

std::string CurlErrorText(int code, int osErrno, const char* detail) {
    const auto result = static_cast<CURLcode>(code);
    switch (result) {
        case CURLE_OK:
            // An empty text means success, so each failure below has to return a non-empty one.
            return {};
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return std::string(web_error::kResolve);
        case CURLE_COULDNT_CONNECT:
            return std::string(web_error::kConnect);
        case CURLE_PARTIAL_FILE:
        // An empty reply is treated like a partial one: the connection ended before a full
        // response arrived.
        case CURLE_GOT_NOTHING:
            return std::string(web_error::kCutShort);
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            if (IsReset(osErrno, detail)) return std::string(web_error::kReset);
            return WithDetail(web_error::kNetworkPrefix, result, detail);
        case CURLE_HTTP2_STREAM:
            return std::string(web_error::kReset);
        case CURLE_OPERATION_TIMEDOUT:
            return std::string(web_error::kStalled);
        case CURLE_PEER_FAILED_VERIFICATION:
            return std::string(web_error::kCertificate);
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
            // Secure connection setup can fail for many reasons, so the detail is kept, unlike the
            // fixed certificate text above.
            return WithDetail(web_error::kSecureConnectionPrefix, result, detail);
        case CURLE_TOO_MANY_REDIRECTS:
            return std::string(web_error::kTooManyRedirects);
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return std::string(web_error::kBadAddress);
        case CURLE_ABORTED_BY_CALLBACK:
            // The same text that BundleRequest::Abort stores, so both kinds of abort read alike.
            return std::string(web_error::kAborted);
        default:
            // Codes without a case of their own still produce a readable message.
            return WithDetail(web_error::kNetworkPrefix, result, detail);
    }
}

}  // namespace engine

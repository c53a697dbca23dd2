#pragma once
// The fixed error texts of web and bundle requests. A request's Error() is empty while it
// runs and when it succeeds; otherwise it is one of these texts (compare with ==), an HTTP
// status text, or one of the prefixed texts at the end, which carry a detail.
//
//   if (request->Error() == engine::web_error::kResolve) RetryLater();   // no network
//   if (request->ResponseCode() == 404) ...                              // "HTTP/1.1 404 Not
//   Found"
#include <string>
#include <string_view>

namespace engine::web_error {

// The host name could not be resolved (typically: no network). Names under ".invalid" fail
// at once with this text, without asking a resolver.
inline constexpr std::string_view kResolve = "Cannot resolve destination host";
// The connection was refused or could not be made.
inline constexpr std::string_view kConnect = "Cannot connect to destination host";
// The connection closed before the whole response arrived: a body shorter than its
// Content-Length, a chunked body without its end, or no response at all.
inline constexpr std::string_view kCutShort = "Connection closed before the whole response arrived";
// The connection was reset while the request or the response was under way.
inline constexpr std::string_view kReset = "Connection reset by destination host";
// Abort() was called, the request was dropped, or its service was destroyed.
inline constexpr std::string_view kAborted = "Request aborted";
// Nothing arrived for WebRequestSettings::stallTimeoutSeconds (60 by default).
inline constexpr std::string_view kStalled =
    "Transfer stalled: nothing received within the time limit";
// The server's TLS certificate is not trusted or does not name the host.
inline constexpr std::string_view kCertificate = "Cannot verify the destination host's certificate";
// More redirects than WebRequestSettings::maxRedirects.
inline constexpr std::string_view kTooManyRedirects = "Too many redirects";
// Not an http or https address, or not an address at all.
inline constexpr std::string_view kBadAddress = "Invalid address";
// A body kept in memory grew beyond WebRequestSettings::maxMemoryBodyBytes.
inline constexpr std::string_view kTooLarge = "Response too large to keep in memory";
// A bundle request's version is not 32 hexadecimal digits.
inline constexpr std::string_view kBadVersion = "Invalid bundle version";

// Texts with a detail after the prefix.
inline constexpr std::string_view kWriteFailedPrefix = "Cannot write the downloaded file: ";
inline constexpr std::string_view kBundleLoadPrefix = "Cannot load bundle: ";
inline constexpr std::string_view kSecureConnectionPrefix = "Secure connection failed: ";
inline constexpr std::string_view kNetworkPrefix = "Network error: ";

// "HTTP/1.1 {code} {reason}" for a status of 400 or more: the reason phrase the server sent,
// or the standard phrase of the code when it sent none.
std::string HttpStatusText(long code, std::string_view reason);
// The standard reason phrase of a status code ("Not Found"); "Unknown Status" when none.
std::string_view StandardReasonPhrase(long code);

}  // namespace engine::web_error

#pragma once
// The error text of a libcurl result (internal to engine/net).
//
//   error = CurlErrorText(result, osErrno, errorBuffer);   // result: a CURLcode
#include <string>

namespace engine {

// `code` is a CURLcode, `osErrno` the transfer's CURLINFO_OS_ERRNO, `detail` libcurl's error
// buffer (may be empty). Gives a text of WebErrors.h.
std::string CurlErrorText(int code, int osErrno, const char* detail);

}  // namespace engine

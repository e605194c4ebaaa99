#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace transfer {

struct HttpRequest {
    std::string method;
    std::string path;  // without the query
    std::string origin;
    std::string body;
};

// Reads one HTTP/1.x request from the bytes received so far. Only what the
// service needs: a request line, headers, and a body of Content-Length bytes
// (no chunked bodies). A body past `maxBody` is refused from its header, so
// it is never read.
struct Parse {
    enum class State { Incomplete, Done, Bad, TooLarge } state = State::Incomplete;
    HttpRequest request;
    std::string why;  // for Bad
};
constexpr size_t kMaxHeaderBytes = 16384;
Parse parseRequest(std::string_view received, size_t maxBody);

}  // namespace transfer

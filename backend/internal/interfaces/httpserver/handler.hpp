#pragma once

#include <functional>

#include "interfaces/httpserver/request.hpp"
#include "interfaces/httpserver/response_writer.hpp"

namespace mavrel::interfaces::httpserver {

// A request handler: its whole result is what it writes to the response.
using Handler = std::function<void(ResponseWriter&, const Request&)>;

}  // namespace mavrel::interfaces::httpserver

#pragma once

#include "interfaces/httpserver/handler.hpp"

namespace mavrel::interfaces::api {

// Lets only this machine's own pages drive the program. A request whose Host
// header is present and names anything but 127.0.0.1:18080 or
// localhost:18080, one whose absolute-form target ("http://host/…") names
// anything else, and a POST, PUT or DELETE under /api whose Origin header
// is present and is not http://127.0.0.1:18080 or http://localhost:18080,
// are answered 403 with the error body "请求来源不被允许" before routing.
// Every other request goes to `next` unchanged.
httpserver::Handler WithLocalPeerCheck(httpserver::Handler next);

}  // namespace mavrel::interfaces::api

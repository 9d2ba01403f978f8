#pragma once

#include <vector>

#include "interfaces/httpserver/static_files.hpp"

namespace mavrel::interfaces {

// The web client's files (index.html and assets/…) with their compressed
// forms, compiled into the executable from the client's build. Generated at
// build time.
const std::vector<httpserver::EmbeddedFile>& WebBundle();

}  // namespace mavrel::interfaces

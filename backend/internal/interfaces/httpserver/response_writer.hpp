#pragma once

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace mavrel::interfaces::httpserver {

// What a handler writes its answer to. Headers may be set until the status
// is sent; the status is sent by WriteHeader or, as 200, by the first Write.
// Body bytes may be streamed in any number of writes. For HEAD requests the
// body is counted but not sent.
class ResponseWriter {
 public:
  virtual ~ResponseWriter() = default;

  // Sets a header, replacing earlier values of the same name. Ignored once
  // the status has been sent.
  virtual void SetHeader(std::string_view name, std::string_view value) = 0;
  // Sends the status. A second call is ignored (and logged).
  virtual void WriteHeader(int status) = 0;
  // Writes body bytes; an error when the peer no longer takes data.
  virtual base::Error Write(std::string_view bytes) = 0;
  // True once the status has been sent.
  virtual bool HeaderWritten() const = 0;
};

}  // namespace mavrel::interfaces::httpserver

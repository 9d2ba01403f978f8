#pragma once

#include <string_view>

namespace mavrel::interfaces::httpserver {

// The forms a stored file can be sent in.
enum class ContentCoding { kIdentity, kGzip, kBrotli };

// The Content-Encoding value of a coding; empty for identity.
std::string_view ContentCodingName(ContentCoding coding);

// The coding to send, given the request's Accept-Encoding value and the
// compressed forms at hand: the one with the highest q-value ("*" stands for
// every coding not named; q=0 refuses), brotli before gzip when equal, and
// identity when neither is accepted. A missing header accepts nothing but
// identity.
ContentCoding ChooseContentCoding(std::string_view accept_encoding, bool have_gzip,
                                  bool have_brotli);

}  // namespace mavrel::interfaces::httpserver

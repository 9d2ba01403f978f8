/*
 * Picks the form in which to send a file from the client's stated preferences. ChooseContentCoding
 * splits the header at commas and gives the text after a semicolon to QValue, which returns a
 * weight in thousandths. The weights are compared only after the whole header is read, so the
 * order of its items does not matter.
 */
#include "interfaces/httpserver/content_coding.hpp"

#include <optional>

#include "base/ascii.hpp"

namespace mavrel::interfaces::httpserver {

using base::TrimBlanks;

namespace {

// A q-value ("1", "0.5", "0.001") in thousandths; absent or malformed reads
// as 1000, the default.
int QValue(std::string_view params) {
  while (!params.empty()) {
    const size_t semi = params.find(';');
    const std::string_view param = TrimBlanks(params.substr(0, semi));
    // Moves on before the checks, so that the continue below cannot loop on the same parameter.
    params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
    if (param.size() < 2 || (param[0] != 'q' && param[0] != 'Q') || param[1] != '=') continue;
    const std::string_view value = TrimBlanks(param.substr(2));
    if (value.empty() || (value[0] != '0' && value[0] != '1')) return 1000;
    int q = (value[0] - '0') * 1000;
    int scale = 100;
    // "0.25" adds 2 * 100 and 5 * 10 for 250. Digits past the third are ignored, as scale has
    // reached 0.
    for (size_t i = 2; i < value.size() && value[1] == '.' && scale > 0; ++i, scale /= 10) {
      if (value[i] < '0' || value[i] > '9') return 1000;
      q += (value[i] - '0') * scale;
    }
    // "1.5" adds up to 1500 and is capped.
    return q > 1000 ? 1000 : q;
  }
  return 1000;
}

}  // namespace

std::string_view ContentCodingName(ContentCoding coding) {
  switch (coding) {
    case ContentCoding::kGzip:
      return "gzip";
    case ContentCoding::kBrotli:
      return "br";
    case ContentCoding::kIdentity:
      break;
  }
  return "";
}

ContentCoding ChooseContentCoding(std::string_view accept_encoding, bool have_gzip,
                                  bool have_brotli) {
  // Unset differs from 0: in "gzip;q=0, *" gzip stays refused although "*" carries 1000.
  std::optional<int> gzip;
  std::optional<int> brotli;
  std::optional<int> any;
  while (!accept_encoding.empty()) {
    const size_t comma = accept_encoding.find(',');
    const std::string_view item = accept_encoding.substr(0, comma);
    accept_encoding =
        comma == std::string_view::npos ? std::string_view() : accept_encoding.substr(comma + 1);
    const size_t semi = item.find(';');
    const std::string_view coding = TrimBlanks(item.substr(0, semi));
    const int q = semi == std::string_view::npos ? 1000 : QValue(item.substr(semi + 1));
    if (base::EqualsIgnoringAsciiCase(coding, "gzip") ||
        base::EqualsIgnoringAsciiCase(coding, "x-gzip")) {
      gzip = q;
    } else if (base::EqualsIgnoringAsciiCase(coding, "br")) {
      brotli = q;
    } else if (coding == "*") {
      any = q;
    }
  }
  // A form that is not at hand weighs 0, as if refused.
  const int gzip_q = have_gzip ? gzip.value_or(any.value_or(0)) : 0;
  const int brotli_q = have_brotli ? brotli.value_or(any.value_or(0)) : 0;
  // "gzip, br;q=0.5" gives 1000 against 500, so gzip wins; a tie goes to brotli.
  if (brotli_q > 0 && brotli_q >= gzip_q) return ContentCoding::kBrotli;
  if (gzip_q > 0) return ContentCoding::kGzip;
  return ContentCoding::kIdentity;
}

}  // namespace mavrel::interfaces::httpserver

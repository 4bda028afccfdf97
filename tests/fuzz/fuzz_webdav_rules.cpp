// A sync server's address, names and request parts from the page: any bytes. An accepted
// address is a strict URI of one spelling (checking it again gives it back), https or loopback
// http, with no user info, query or fragment, ending in "/"; every request URL built from an
// accepted name is one segment under it; a method only goes with the names, destination and
// body its rule allows.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/sync_folder.h"
#include "core/webdav_rules.h"
#include "fuzz_check.h"

namespace {

using qingribu::DavAddress;

// The next piece of the input up to a line feed (all of the rest for the last one).
std::string_view piece(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view taken = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return taken;
}

void check_address(std::string_view typed) {
  const auto checked = DavAddress::check(typed);
  if (!std::holds_alternative<DavAddress>(checked)) {
    FUZZ_CHECK(!std::get<std::string>(checked).empty());
    return;
  }
  const std::string& url = std::get<DavAddress>(checked).text();
  FUZZ_CHECK(url.size() <= 2048 && url.back() == '/');
  FUZZ_CHECK(url.starts_with("https://") || url.starts_with("http://127.0.0.1") ||
             url.starts_with("http://localhost") || url.starts_with("http://[::1]"));
  for (const char c : url) FUZZ_CHECK(c > 0x20 && c < 0x7f && c != '\\');
  FUZZ_CHECK(url.find_first_of("?#") == std::string::npos);
  // Strict, but escapes may stand for any bytes, as a server's path may.
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  FUZZ_CHECK(uri != nullptr);
  FUZZ_CHECK(g_uri_get_userinfo(uri) == nullptr);
  if (url.starts_with("http://")) {
    const std::string_view host = g_uri_get_host(uri);
    FUZZ_CHECK(host == "127.0.0.1" || host == "localhost" || host == "::1");
  }
  g_uri_unref(uri);
  const auto again = DavAddress::check(url);
  FUZZ_CHECK(std::holds_alternative<DavAddress>(again) &&
             std::get<DavAddress>(again).text() == url);
}

}  // namespace

// Input: an address; or, after a first byte of 0x01, method, name, destination and body flag,
// one to a line.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.empty() || input.front() != '\x01') {
    check_address(input);
    return 0;
  }
  std::string_view rest = input.substr(1);
  const std::string method(piece(rest));
  const std::string name(piece(rest));
  const std::string destination(piece(rest));
  const bool body = !rest.empty() && rest.front() == 'b';
  const auto optional = [](const std::string& text) {
    return text == "-" ? std::nullopt : std::optional<std::string>(text);
  };
  const auto checked =
      qingribu::check_dav_request(method, optional(name), optional(destination), body);
  if (!std::holds_alternative<qingribu::DavRequest>(checked)) return 0;
  const auto& request = std::get<qingribu::DavRequest>(checked);
  if (request.name) FUZZ_CHECK(qingribu::is_dav_name(*request.name));
  FUZZ_CHECK(request.destination.has_value() == (request.method == qingribu::DavMethod::move));
  FUZZ_CHECK(body == (request.method == qingribu::DavMethod::put));
  if (request.method == qingribu::DavMethod::put || request.method == qingribu::DavMethod::move) {
    FUZZ_CHECK(qingribu::is_dav_upload_temporary(*request.name));
  }
  if (request.destination) {
    FUZZ_CHECK(qingribu::SyncFolder::is_space_file_name(*request.destination));
    FUZZ_CHECK(*request.destination == qingribu::dav_upload_target(*request.name));
  }

  const DavAddress base = std::get<DavAddress>(DavAddress::check("https://nas.home/dav/"));
  const qingribu::DavOutgoing out =
      qingribu::dav_outgoing(base, request, body ? std::optional<std::string>("x") : std::nullopt);
  const std::string tail = out.url.substr(base.text().size());
  FUZZ_CHECK(out.url.starts_with(base.text()) && tail.find('/') == std::string::npos);
  FUZZ_CHECK(tail == request.name.value_or(""));
  return 0;
}

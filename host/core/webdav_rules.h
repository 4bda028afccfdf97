// The rules for a sync space kept on a WebDAV server: which addresses may hold one, which names
// in it the page may touch, which method goes with which names, how large an answer may be, and
// the exact URLs the host asks for. Everything here is decided before any request is made.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qingribu {

// A checked and normalised space address: https (or http on loopback only), no user info, query
// or fragment, lowercase scheme and host, no default port, dot segments resolved, every byte
// outside the URI's path characters percent-encoded, ending in "/".
class DavAddress {
 public:
  // The address, or why it is refused (a short English detail).
  static std::variant<DavAddress, std::string> check(std::string_view typed);

  const std::string& text() const { return text_; }

 private:
  explicit DavAddress(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

// The manifest, a device file, or an upload temporary of either:
// "." + that name + ".up-" + 8 lowercase hex digits.
bool is_dav_name(std::string_view name);
bool is_dav_upload_temporary(std::string_view name);
// The name a temporary is uploaded for ("device-….qsync" for ".device-….qsync.up-0a1b2c3d");
// empty for anything that is not a temporary.
std::string_view dav_upload_target(std::string_view temporary);

// A user name for Basic authentication: 1–256 bytes of UTF-8, no colon, no control character.
bool is_dav_user(std::string_view user);
// A password: at most 1024 bytes of UTF-8 without a control character (it may be empty).
bool is_dav_password(std::string_view password);

enum class DavMethod { propfind, get, put, move, mkcol, del };

std::optional<DavMethod> dav_method(std::string_view text);
std::string_view dav_method_text(DavMethod method);

// A request the page asked for, once its method, name and destination fit together:
// PROPFIND on the collection or a name; MKCOL on the collection only; GET and DELETE on a name;
// PUT on an upload temporary, with a body; MOVE of an upload temporary onto the name it is for.
// Only PUT carries a body and only MOVE a destination.
struct DavRequest {
  DavMethod method = DavMethod::propfind;
  std::optional<std::string> name;  // nullopt: the collection itself
  std::optional<std::string> destination;
};

// The request, or why it is refused.
std::variant<DavRequest, std::string> check_dav_request(
    std::string_view method, const std::optional<std::string>& name,
    const std::optional<std::string>& destination, bool has_body);

// What the host sends: absolute URL, headers (never the Authorization header, which is added
// by the sender alone), body and the largest answer body it reads.
struct DavOutgoing {
  std::string method;
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  std::string content_type;
  // GET and PROPFIND: an answer body over this is refused as too large. The others: their
  // answer body is no news to the page; it is read this far, then dropped, and never given.
  std::uint64_t answer_limit = 0;
  bool answer_body_kept = true;
};

// A device file (and so an upload) is at most 64 MiB, a listing answer at most 4 MiB.
inline constexpr std::uint64_t kMaxDavFileBytes = 64u << 20;
inline constexpr std::uint64_t kMaxDavListingBytes = 4u << 20;
// The answer to MKCOL, PUT, MOVE and DELETE is read only this far (its body is no news).
inline constexpr std::uint64_t kMaxDavOtherAnswerBytes = 64u << 10;

// The address with the name appended, percent-encoded as one path segment.
std::string dav_url(const DavAddress& address, const std::optional<std::string>& name);
// The whole request for a checked one: Depth and the PROPFIND body, Destination and Overwrite.
DavOutgoing dav_outgoing(const DavAddress& address, const DavRequest& request,
                         std::optional<std::string> body);

// A final HTTP status the page is given as it came (200–599).
bool is_dav_answer_status(int status);

// "Basic " + base64(user ":" password).
std::string dav_basic_authorization(std::string_view user, std::string_view password);

}  // namespace qingribu

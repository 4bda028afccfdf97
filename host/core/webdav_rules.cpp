/*
 * Decides which WebDAV addresses, names and requests are allowed and shapes the accepted ones for
 * sending, with no network traffic of its own. DavAddress::check() turns typed text into a
 * normalised base URL, check_dav_request() vets method, name, destination and body, and
 * dav_outgoing() joins the two results. Both checks return a refusal as text in the variant.
 * dav_outgoing() repeats none of their checks, so a request must pass them first. Content is
 * uploaded under a temporary name and a MOVE then puts it in place.
 */
#include "core/webdav_rules.h"

#include <arpa/inet.h>
#include <glib.h>

#include <array>
#include <cstring>
#include <memory>

#include "core/base64.h"
#include "core/sync_folder.h"

namespace qingribu {
namespace {

// Applied to the typed text and again to the normalised one, because an escaped byte grows to
// three.
constexpr std::size_t kMaxAddressBytes = 2048;
constexpr std::string_view kUploadMark = ".up-";
constexpr std::size_t kUploadHexDigits = 8;

constexpr std::string_view kPropfindBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<d:propfind xmlns:d=\"DAV:\"><d:prop>"
    "<d:getetag/><d:getcontentlength/><d:getlastmodified/><d:resourcetype/>"
    "</d:prop></d:propfind>\n";

// Lets unique_ptr drop the GUri reference on each early return in DavAddress::check().
struct UriFree {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

// Plain ranges instead of isalnum(), which depends on the locale and is undefined for negative
// char values.
bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Empty text passes, so the caller has to check the length itself.
bool is_lower_hex(std::string_view text) {
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool is_unreserved(char c) {
  return is_ascii_alnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// RFC 3986 pchar without "%", plus "/".
bool is_path_char(char c) {
  return is_unreserved(c) || std::strchr("!$&'()*+,;=:@/", c) != nullptr;
}

// Takes an unsigned byte so that the shift cannot yield a negative index: 0xE6 gives digits 14 and
// 6, hence "%E6".
void append_escaped(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += '%';
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

// Text that reads one way and parses another is refused: control and format characters,
// line separators and the backslash some parsers take for a slash.
bool has_hidden_characters(std::string_view text) {
  // Needs valid UTF-8, since g_utf8_next_char() trusts the lead byte for the step;
  // DavAddress::check() validates first.
  for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    const GUnicodeType type = g_unichar_type(c);
    if (c == '\\' || type == G_UNICODE_CONTROL || type == G_UNICODE_FORMAT ||
        type == G_UNICODE_LINE_SEPARATOR || type == G_UNICODE_PARAGRAPH_SEPARATOR) {
      return true;
    }
  }
  return false;
}

// A DNS name: letters, digits, "-" and "_" in non-empty labels; lowercased.
std::optional<std::string> host_name(std::string_view host) {
  // Rejects empty labels, as in "a..b", and a trailing dot. IPv4 addresses also come through here,
  // being digits and dots.
  if (host.empty() || host.front() == '.' || host.back() == '.' ||
      host.find("..") != std::string_view::npos) {
    return std::nullopt;
  }
  std::string lower;
  for (const char c : host) {
    if (!is_ascii_alnum(c) && c != '-' && c != '_' && c != '.') return std::nullopt;
    lower += g_ascii_tolower(c);
  }
  return lower;
}

// An IPv6 literal in its one short spelling, bracketed; zones are not taken.
std::optional<std::string> ipv6_literal(const std::string& host) {
  in6_addr address{};
  // The percent sign would introduce a zone such as "%eth0".
  if (host.find('%') != std::string::npos || ::inet_pton(AF_INET6, host.c_str(), &address) != 1) {
    return std::nullopt;
  }
  // Parsing and printing again unifies the spellings: "0:0:0:0:0:0:0:1" becomes "[::1]", the form
  // is_loopback_host() compares with.
  std::array<char, INET6_ADDRSTRLEN> text{};
  if (!::inet_ntop(AF_INET6, &address, text.data(), text.size())) return std::nullopt;
  return "[" + std::string(text.data()) + "]";
}

// Compares exact text, so the host must already be normalised. Other 127.x.x.x addresses do not
// count as loopback.
bool is_loopback_host(std::string_view host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

}  // namespace

// The result is rebuilt from the parsed parts, not copied from the typed text, so different
// spellings of one address come out alike. The first rule broken decides the message.
std::variant<DavAddress, std::string> DavAddress::check(std::string_view typed) {
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  if (typed.empty()) return std::string("the address is empty");
  if (typed.size() > kMaxAddressBytes) return std::string("the address is longer than 2048 bytes");
  // This also refuses embedded zero bytes, so the C string handed to the parser below is not cut
  // short.
  if (!g_utf8_validate(typed.data(), static_cast<gssize>(typed.size()), nullptr)) {
    return std::string("the address is not UTF-8 text");
  }
  if (has_hidden_characters(typed)) {
    return std::string("the address holds a control character, a format character or a backslash");
  }
  GError* error = nullptr;
  const std::string text(typed);
  // G_URI_FLAGS_ENCODED keeps escapes in the path as typed; decoding "%2F" would turn it into a
  // separator.
  const std::unique_ptr<GUri, UriFree> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, &error));
  if (!uri) {
    std::string detail = std::string("the address is not a well-formed URL: ") + error->message;
    g_error_free(error);
    return detail;
  }
  // GLib gives the scheme in lower case, so "HTTPS" passes the comparison.
  const std::string scheme = g_uri_get_scheme(uri.get());
  if (scheme != "https" && scheme != "http") {
    return std::string("the address must begin with https://");
  }
  const char* raw_host = g_uri_get_host(uri.get());
  if (!raw_host || !*raw_host) return std::string("the address names no server");
  if (g_uri_get_userinfo(uri.get())) {
    return std::string("the address must not hold a user name or password; give them apart");
  }
  if (g_uri_get_query(uri.get())) return std::string("the address must not hold a query (?…)");
  if (g_uri_get_fragment(uri.get()))
    return std::string("the address must not hold a fragment (#…)");

  const std::string host_text(raw_host);
  // GLib returns the host without brackets and the port apart, so a colon left in the host marks
  // an IPv6 literal.
  const std::optional<std::string> host =
      host_text.find(':') != std::string::npos ? ipv6_literal(host_text) : host_name(host_text);
  if (!host) return "the server name \"" + host_text + "\" is not a host name or IP address";
  // Tested on the normalised host, so "LOCALHOST" is accepted. Basic authorization is merely
  // encoded, and plain http would expose it on the network.
  if (scheme == "http" && !is_loopback_host(*host)) {
    return std::string(
        "plain http is only for this computer (127.0.0.1, [::1], localhost); use https");
  }

  // GLib reports -1 when no port was given, so only positive ports are written out below.
  const int port = g_uri_get_port(uri.get());
  if (port == 0) return std::string("the address's port must not be 0");
  std::string normal = scheme + "://" + *host;
  if (port > 0 && port != (scheme == "https" ? 443 : 80)) normal += ":" + std::to_string(port);

  const std::string_view path = g_uri_get_path(uri.get());
  if (!path.empty() && path.front() != '/')
    return std::string("the address's path is not absolute");
  if (path.empty()) normal += '/';
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i];
    // A complete escape is copied as it stands; escaping its percent sign again would turn "%20"
    // into "%2520".
    if (c == '%' && i + 2 < path.size() && is_hex(path[i + 1]) && is_hex(path[i + 2])) {
      normal += path.substr(i, 3);
      i += 2;
    } else if (is_path_char(c)) {
      normal += c;
    } else {
      // Works byte by byte: "é" is C3 A9 in UTF-8 and becomes "%C3%A9".
      append_escaped(normal, static_cast<unsigned char>(c));
    }
  }
  // dav_url() appends names directly, so without this slash "/dav" and a name would run together.
  if (normal.back() != '/') normal += '/';
  if (normal.size() > kMaxAddressBytes) {
    return std::string("the address is longer than 2048 bytes");
  }
  return DavAddress(std::move(normal));
}

// Accepts a dot, a valid space file name, the mark and 8 lowercase hex digits. In
// ".qingribu-space.json.up-0a1b2c3d" the mark is at 20, so the 19 characters from index 1 are the
// target name.
bool is_dav_upload_temporary(std::string_view name) {
  if (!name.starts_with('.')) return false;
  const std::size_t mark = name.rfind(kUploadMark);
  // A mark before index 2 leaves no room for a name after the dot.
  if (mark == std::string_view::npos || mark < 2) return false;
  const std::string_view digits = name.substr(mark + kUploadMark.size());
  return digits.size() == kUploadHexDigits && is_lower_hex(digits) &&
         SyncFolder::is_space_file_name(name.substr(1, mark - 1));
}

// Returns a view into the argument, valid only as long as that text lives; empty when it is no
// upload temporary.
std::string_view dav_upload_target(std::string_view temporary) {
  if (!is_dav_upload_temporary(temporary)) return {};
  return temporary.substr(1, temporary.rfind(kUploadMark) - 1);
}

bool is_dav_name(std::string_view name) {
  return SyncFolder::is_space_file_name(name) || is_dav_upload_temporary(name);
}

namespace {

// UTF-8 of at most `limit` bytes without a control character.
bool is_plain_text(std::string_view text, std::size_t limit) {
  // The limit counts bytes, not characters. Empty text passes, which is_dav_password() allows and
  // is_dav_user() excludes.
  if (text.size() > limit) return false;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return false;
  for (const char* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    if (g_unichar_type(g_utf8_get_char(p)) == G_UNICODE_CONTROL) return false;
  }
  return true;
}

}  // namespace

bool is_dav_user(std::string_view user) {
  // The pair is split at the first colon: user "a:b" with password "c" would be read as user "a"
  // with password "b:c". A password may hold colons.
  return !user.empty() && user.find(':') == std::string_view::npos && is_plain_text(user, 256);
}

bool is_dav_password(std::string_view password) { return is_plain_text(password, 1024); }

std::optional<DavMethod> dav_method(std::string_view text) {
  // A new method must be added to this list as well, or its text is not recognised. The comparison
  // is case-sensitive, so "get" gives nullopt.
  for (const DavMethod method : {DavMethod::propfind, DavMethod::get, DavMethod::put,
                                 DavMethod::move, DavMethod::mkcol, DavMethod::del}) {
    if (dav_method_text(method) == text) return method;
  }
  return std::nullopt;
}

std::string_view dav_method_text(DavMethod method) {
  switch (method) {
    case DavMethod::propfind:
      return "PROPFIND";
    case DavMethod::get:
      return "GET";
    case DavMethod::put:
      return "PUT";
    case DavMethod::move:
      return "MOVE";
    case DavMethod::mkcol:
      return "MKCOL";
    case DavMethod::del:
      break;
  }
  return "DELETE";
}

std::variant<DavRequest, std::string> check_dav_request(
    std::string_view method_text, const std::optional<std::string>& name,
    const std::optional<std::string>& destination, bool has_body) {
  const std::optional<DavMethod> method = dav_method(method_text);
  if (!method) {
    return std::string("argument `method` must be PROPFIND, GET, PUT, MOVE, MKCOL or DELETE");
  }
  // A null name stands for the collection itself and passes here; the switch decides which methods
  // accept that.
  if (name && !is_dav_name(*name)) {
    return std::string(
        "argument `name` must be null, qingribu-space.json, device-<32 hex>.qsync or an upload "
        "temporary .<name>.up-<8 hex>");
  }
  if (destination && *method != DavMethod::move) {
    return std::string("only MOVE takes a `destination`");
  }
  if (has_body && *method != DavMethod::put) return std::string("only PUT takes a `body`");
  switch (*method) {
    // PROPFIND takes the collection or a single name.
    case DavMethod::propfind:
      break;
    case DavMethod::mkcol:
      if (name) return std::string("MKCOL is only for the space's collection (`name` null)");
      break;
    case DavMethod::get:
    case DavMethod::del:
      if (!name) return std::string("GET and DELETE need a `name`");
      break;
    case DavMethod::put:
      // Final names are refused, so a broken upload cannot damage the file in use; only MOVE
      // replaces that file.
      if (!name || !is_dav_upload_temporary(*name)) {
        return std::string("PUT is only to an upload temporary .<name>.up-<8 hex>");
      }
      if (!has_body) return std::string("PUT needs a `body`");
      break;
    case DavMethod::move:
      if (!name || !is_dav_upload_temporary(*name)) {
        return std::string("MOVE is only of an upload temporary .<name>.up-<8 hex>");
      }
      // The temporary's own name fixes the target, so content uploaded for one device cannot be
      // moved onto another file. The check above ensures the target is not empty.
      if (!destination || *destination != dav_upload_target(*name)) {
        return std::string("MOVE's `destination` must be the name the temporary is for");
      }
      break;
  }
  return DavRequest{*method, name, destination};
}

std::string dav_url(const DavAddress& address, const std::optional<std::string>& name) {
  std::string url = address.text();
  if (!name) return url;
  // Only the name is escaped here, since the address was already escaped when it was normalised.
  // Names accepted by is_dav_name() consist of unreserved characters and pass unchanged.
  for (const char c : *name) {
    if (is_unreserved(c)) {
      url += c;
    } else {
      append_escaped(url, static_cast<unsigned char>(c));
    }
  }
  return url;
}

DavOutgoing dav_outgoing(const DavAddress& address, const DavRequest& request,
                         std::optional<std::string> body) {
  DavOutgoing out;
  out.method = std::string(dav_method_text(request.method));
  out.url = dav_url(address, request.name);
  // These defaults hold for PUT, MOVE, MKCOL and DELETE; the two methods whose answer content is
  // needed override them below.
  out.answer_limit = kMaxDavOtherAnswerBytes;
  out.answer_body_kept = false;
  switch (request.method) {
    case DavMethod::propfind:
      // Depth 1 asks for the collection and its direct members, not the whole tree.
      out.headers.emplace_back("Depth", "1");
      out.body = std::string(kPropfindBody);
      out.content_type = "application/xml; charset=utf-8";
      out.answer_limit = kMaxDavListingBytes;
      out.answer_body_kept = true;
      break;
    case DavMethod::get:
      out.answer_limit = kMaxDavFileBytes;
      out.answer_body_kept = true;
      break;
    case DavMethod::put:
      // A missing body becomes an empty one here; the other methods ignore the argument.
      out.body = std::move(body).value_or(std::string());
      out.content_type = "application/octet-stream";
      break;
    case DavMethod::move:
      // The destination goes out as a full URL. A null one would yield the collection's own URL,
      // which is why check_dav_request() insists on it.
      out.headers.emplace_back("Destination", dav_url(address, request.destination));
      // Lets the server replace an existing target; with "F" each update of an existing file would
      // be refused.
      out.headers.emplace_back("Overwrite", "T");
      break;
    case DavMethod::mkcol:
    case DavMethod::del:
      break;
  }
  return out;
}

// Both ends are included; interim 1xx statuses are not answers.
bool is_dav_answer_status(int status) { return status >= 200 && status <= 599; }

// Expects a user without a colon, as is_dav_user() requires. User "a" with password "b" gives
// "Basic YTpi", which anyone can decode, so the header needs the same care as the password.
std::string dav_basic_authorization(std::string_view user, std::string_view password) {
  std::string pair;
  // Reserving the full length keeps the appends from moving the text and leaving a copy of the
  // password in an earlier buffer.
  pair.reserve(user.size() + 1 + password.size());
  pair.append(user).append(":").append(password);
  std::string header = "Basic " + base64_encode(pair);
  pair.assign(pair.size(), '\0');
  return header;
}

}  // namespace qingribu

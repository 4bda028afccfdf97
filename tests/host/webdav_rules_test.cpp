// The rules of a sync space on a WebDAV server: which addresses are taken and how they are
// spelled afterwards, which names and method combinations the page may ask for, and the exact
// requests built from them.
#include "core/webdav_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

namespace qingribu {
namespace {

// Tables of inputs and expected outcomes pin down the address, name, request and credential rules,
// and each loop traces its current case so that a failure names the input. The rules under test
// answer with either a usable value or a text saying why not, so refusals are matched by a
// fragment of that text rather than by the whole sentence. Small helpers unwrap the successful
// side: an address is checked first, a request is checked next, and only then are the two combined
// into an outgoing request whose URL, headers, body and limits are compared. The two names here
// are the well-formed ones from which the tables derive their temporaries and near misses.
const std::string kDevice = "device-" + std::string(32, 'a') + ".qsync";
const std::string kManifest = "qingribu-space.json";

// Folds both outcomes into one string, so that a single comparison covers them and an unexpected
// refusal shows its reason in the failure message. The prefix cannot be confused with a kept
// address, which begins with its scheme.
std::string normalised(std::string_view typed) {
  const auto checked = DavAddress::check(typed);
  if (const auto* refused = std::get_if<std::string>(&checked)) return "refused: " + *refused;
  return std::get<DavAddress>(checked).text();
}

// For addresses known to be acceptable: on a refusal std::get throws std::bad_variant_access and
// the test fails there.
DavAddress address(std::string_view typed) {
  return std::get<DavAddress>(DavAddress::check(typed));
}

TEST(DavAddress, AcceptedAddressesAreSpelledOneWay) {
  struct Case {
    std::string typed;
    std::string kept;
  };
  // The second case shows several steps at once: scheme and host become lower case, port 443 goes
  // because it is the default for https, and the path gains its final slash. Port 5006 in the next
  // one stays. An escaped "%2e%2e" counts as a parent step, and at the root there is nothing
  // above, so only "/x/" remains.
  const Case cases[] = {
      {"https://cloud.example.org/remote.php/dav/files/mama/qingribu/",
       "https://cloud.example.org/remote.php/dav/files/mama/qingribu/"},
      {"HTTPS://Cloud.Example.ORG:443/dav", "https://cloud.example.org/dav/"},
      {"https://nas.home:5006", "https://nas.home:5006/"},
      {"  https://nas.home/dav/  ", "https://nas.home/dav/"},
      {"https://h/a/../b/./c", "https://h/b/c/"},
      {"https://h/%2e%2e/x/", "https://h/x/"},
      {"https://h/我的 文件/", "https://h/%E6%88%91%E7%9A%84%20%E6%96%87%E4%BB%B6/"},
      {"https://h/already%20escaped/", "https://h/already%20escaped/"},
      {"https://h/a\"<>`{}|^b/", "https://h/a%22%3C%3E%60%7B%7D%7C%5Eb/"},
      {"https://h/~me/a;b=c,d@e/", "https://h/~me/a;b=c,d@e/"},
      {"https://晴日.example/", "https://xn--wgv6l.example/"},
      {"https://[2001:DB8:0:0::1]:8443/x/", "https://[2001:db8::1]:8443/x/"},
      // Plain http only on this computer, in any spelling of its loopback addresses.
      {"http://127.0.0.1:8080/space", "http://127.0.0.1:8080/space/"},
      {"http://LOCALHOST:80/", "http://localhost/"},
      {"http://[::1]:9000/dav/", "http://[::1]:9000/dav/"},
      {"http://[0:0:0:0:0:0:0:1]/", "http://[::1]/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(normalised(c.typed), c.kept);
    // Feeding the result back in catches double escaping: a kept "%20" must not turn into "%2520"
    // on the second pass.
    EXPECT_EQ(normalised(c.kept), c.kept) << "a kept address is taken again as it is";
  }
}

TEST(DavAddress, RefusedAddressesSayWhy) {
  struct Case {
    std::string typed;
    std::string because;
  };
  const Case cases[] = {
      {"", "empty"},
      {"   ", "empty"},
      {"https://h/" + std::string(3000, 'a'), "longer than 2048"},
      {"https://h/\xff/", "not UTF-8"},
      {"ftp://h/dav/", "must begin with https://"},
      {"webdav://h/", "must begin with https://"},
      {"nas.home/dav/", "not a well-formed URL"},
      {"https:/h/x", "names no server"},
      {"https:h", "names no server"},
      {"https:///x", "names no server"},
      {"https://mama:secret@h/", "user name or password"},
      {"https://@h/", "user name or password"},
      {"https://h/?", "query"},
      {"https://h/dav?x=1", "query"},
      {"https://h/#", "fragment"},
      {"https://h/dav#top", "fragment"},
      {"https://h:0/", "port must not be 0"},
      {"https://h:99999/", "not a well-formed URL"},
      {"https://h/a%zz/", "not a well-formed URL"},
      {"https://h\n.example/", "control character"},
      {"https://h/\t/", "control character"},
      {"https://h/\u202e/", "format character"},
      {"https://h\\@evil.example/", "backslash"},
      {"https://h!x/", "not a host name"},
      {"https://a..b/", "not a host name"},
      {"https://[fe80::1%25eth0]/", "not a host name"},
      {"https://[::zz]/", "not a well-formed URL"},
      {"http://192.168.1.5/dav/", "plain http is only for this computer"},
      {"http://nas.home/dav/", "plain http is only for this computer"},
      {"http://127.0.0.2/", "plain http is only for this computer"},
      {"http://[::ffff:127.0.0.1]/", "plain http is only for this computer"},
      {"http://localhost.evil.example/", "plain http is only for this computer"},
      {"http://127.1/", "plain http is only for this computer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string outcome = normalised(c.typed);
    // Checked apart from the reason, because a fragment such as "query" or "empty" says nothing by
    // itself about whether the address was refused.
    EXPECT_TRUE(outcome.starts_with("refused: ")) << outcome;
    EXPECT_NE(outcome.find(c.because), std::string::npos) << outcome;
  }
}

TEST(DavNames, OnlyTheSpacesFilesAndTheirUploadTemporariesAreNames) {
  struct Case {
    std::string name;
    bool is_name;
    // Empty for everything else, which also makes it the expected answer to whether the name is a
    // temporary at all.
    std::string uploads_to;  // for a temporary
  };
  // A temporary is a dot, a complete valid name, ".up-" and exactly eight lower-case hex digits;
  // seven, nine or upper-case digits fail, and so does a device name with 31 letters inside. The
  // last case passes its length, 19 characters plus the NUL, because without it the string would
  // end before the NUL and equal the valid manifest name.
  const Case cases[] = {
      {kManifest, true, ""},
      {kDevice, true, ""},
      {"." + kDevice + ".up-0a1b2c3d", true, kDevice},
      {"." + kManifest + ".up-ffffffff", true, kManifest},
      {"." + kDevice + ".up-0A1B2C3D", false, ""},
      {"." + kDevice + ".up-0a1b2c3", false, ""},
      {"." + kDevice + ".up-0a1b2c3d4", false, ""},
      {"." + kDevice + ".tmp-0a1b2c3d", false, ""},
      {kDevice + ".up-0a1b2c3d", false, ""},
      {".device-" + std::string(31, 'a') + ".qsync.up-0a1b2c3d", false, ""},
      {".notes.txt.up-0a1b2c3d", false, ""},
      {".up-0a1b2c3d", false, ""},
      {"..up-0a1b2c3d", false, ""},
      {"../" + kDevice, false, ""},
      {kDevice + "/", false, ""},
      {"device-" + std::string(32, 'A') + ".qsync", false, ""},
      {"", false, ""},
      {std::string("qingribu-space.json\0", 20), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_dav_name(c.name), c.is_name);
    EXPECT_EQ(is_dav_upload_temporary(c.name), !c.uploads_to.empty());
    // For a name that is not a temporary the target is an empty string, even when the name itself
    // is valid.
    EXPECT_EQ(dav_upload_target(c.name), c.uploads_to);
  }
}

TEST(DavRequests, EachMethodTakesOnlyItsNamesDestinationAndBody) {
  const std::string temporary = "." + kDevice + ".up-12345678";
  const std::string manifest_temporary = "." + kManifest + ".up-12345678";
  const std::optional<std::string> none;
  struct Case {
    std::string method;
    std::optional<std::string> name;
    std::optional<std::string> destination;
    // Only the presence of a body matters to the check, so its content is not part of the table.
    bool body;
    std::string refused;  // empty: taken
  };
  // The accepted combinations come first, then the refused ones. A temporary carries its own
  // target: the one made from the device name may move to that name, but moving it to the manifest
  // is refused although both names are valid. Methods are compared with their case, so "get" is
  // unknown.
  const Case cases[] = {
      {"PROPFIND", none, none, false, ""},
      {"PROPFIND", kDevice, none, false, ""},
      {"MKCOL", none, none, false, ""},
      {"GET", kDevice, none, false, ""},
      {"GET", kManifest, none, false, ""},
      {"DELETE", temporary, none, false, ""},
      {"PUT", temporary, none, true, ""},
      {"PUT", manifest_temporary, none, true, ""},
      {"MOVE", temporary, kDevice, false, ""},
      {"MOVE", manifest_temporary, kManifest, false, ""},

      {"get", kDevice, none, false, "`method` must be"},
      {"OPTIONS", none, none, false, "`method` must be"},
      {"", none, none, false, "`method` must be"},
      {"GET", std::string("../secret"), none, false, "`name` must be"},
      {"GET", none, none, false, "need a `name`"},
      {"DELETE", none, none, false, "need a `name`"},
      {"MKCOL", kDevice, none, false, "only for the space's collection"},
      {"PUT", kDevice, none, true, "only to an upload temporary"},
      {"PUT", none, none, true, "only to an upload temporary"},
      {"PUT", temporary, none, false, "needs a `body`"},
      {"GET", kDevice, none, true, "only PUT takes a `body`"},
      {"PROPFIND", none, none, true, "only PUT takes a `body`"},
      {"MOVE", kDevice, kDevice, false, "only of an upload temporary"},
      {"MOVE", temporary, none, false, "must be the name the temporary is for"},
      {"MOVE", temporary, kManifest, false, "must be the name the temporary is for"},
      {"MOVE", temporary, std::string("../" + kDevice), false, "must be the name"},
      {"GET", kDevice, kDevice, false, "only MOVE takes a `destination`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.name.value_or("(collection)") + " → " +
                 c.destination.value_or("-") + (c.body ? " with body" : ""));
    const auto checked = check_dav_request(c.method, c.name, c.destination, c.body);
    if (c.refused.empty()) {
      // An ASSERT, since std::get on the wrong alternative would throw; it also ends the whole
      // test, so later cases are not run. The streamed reason is read only on failure, when the
      // variant does hold the text.
      ASSERT_TRUE(std::holds_alternative<DavRequest>(checked)) << std::get<std::string>(checked);
      EXPECT_EQ(dav_method_text(std::get<DavRequest>(checked).method), c.method);
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(checked));
      EXPECT_NE(std::get<std::string>(checked).find(c.refused), std::string::npos)
          << std::get<std::string>(checked);
    }
  }
}

// Takes the same two steps for every request, check and then build, so a refused combination
// throws here instead of yielding a request. The body's presence is read before the body is moved
// away.
DavOutgoing built(const DavAddress& at, const char* method, std::optional<std::string> name,
                  std::optional<std::string> destination = {},
                  std::optional<std::string> body = {}) {
  const auto checked = check_dav_request(method, name, destination, body.has_value());
  return dav_outgoing(at, std::get<DavRequest>(checked), std::move(body));
}

// Compares names with their exact case and returns the first match; nullopt keeps a missing header
// distinct from one with an empty value.
std::optional<std::string> header(const DavOutgoing& out, const std::string& name) {
  for (const auto& [key, value] : out.headers) {
    if (key == name) return value;
  }
  return std::nullopt;
}

TEST(DavRequests, TheRequestsAreBuiltUnderTheAddressWithTheirHeadersAndLimits) {
  const DavAddress at = address("https://nas.home/家 的/space/");
  // Written out in escaped form instead of taken from the address, so the expected URLs do not
  // depend on the code under test. It ends in a slash, which lets names be appended directly.
  const std::string base = "https://nas.home/%E5%AE%B6%20%E7%9A%84/space/";
  const std::string temporary = "." + kDevice + ".up-12345678";

  const DavOutgoing list = built(at, "PROPFIND", std::nullopt);
  EXPECT_EQ(list.url, base);
  // Depth 1 asks for the collection and its direct members, without going further down.
  EXPECT_EQ(header(list, "Depth"), "1");
  // Must stop the test when there is no body, because the loop below dereferences it.
  ASSERT_TRUE(list.body);
  for (const char* property : {"getetag", "getcontentlength", "getlastmodified", "resourcetype"}) {
    EXPECT_NE(list.body->find(std::string("<d:") + property + "/>"), std::string::npos);
  }
  EXPECT_EQ(list.content_type, "application/xml; charset=utf-8");
  EXPECT_EQ(list.answer_limit, kMaxDavListingBytes);
  EXPECT_TRUE(list.answer_body_kept);

  const DavOutgoing read = built(at, "GET", kDevice);
  EXPECT_EQ(read.url, base + kDevice);
  EXPECT_FALSE(read.body);
  EXPECT_TRUE(read.headers.empty());
  EXPECT_EQ(read.answer_limit, kMaxDavFileBytes);
  EXPECT_TRUE(read.answer_body_kept);

  // The explicit length keeps the leading NUL; without it the body would be an empty string. The
  // two bytes must arrive unchanged, as they are neither text nor valid UTF-8.
  const DavOutgoing upload = built(at, "PUT", temporary, std::nullopt, std::string("\0\xff", 2));
  EXPECT_EQ(upload.url, base + temporary);
  EXPECT_EQ(upload.body, std::string("\0\xff", 2));
  EXPECT_EQ(upload.content_type, "application/octet-stream");
  EXPECT_FALSE(upload.answer_body_kept);

  const DavOutgoing move = built(at, "MOVE", temporary, kDevice);
  EXPECT_EQ(move.url, base + temporary);
  // The header carries the full escaped URL of the target, not just its name.
  EXPECT_EQ(header(move, "Destination"), base + kDevice);
  // "T" lets the move replace a file already at the destination.
  EXPECT_EQ(header(move, "Overwrite"), "T");
  EXPECT_FALSE(move.answer_body_kept);

  EXPECT_EQ(built(at, "MKCOL", std::nullopt).url, base);
  EXPECT_EQ(built(at, "DELETE", temporary).method, "DELETE");

  // A name is one path segment whatever it holds.
  EXPECT_EQ(dav_url(at, std::string("a b/../c?d#e%")), base + "a%20b%2F..%2Fc%3Fd%23e%25");
}

TEST(DavCredentials, UserNamesAndPasswordsAreTextABasicHeaderCanCarry) {
  EXPECT_EQ(dav_basic_authorization("Aladdin", "open sesame"),
            "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==");
  // A colon in the password is harmless, because the reader splits at the first one; a colon in
  // the user name would shift that split, hence the "a:b" case below.
  EXPECT_EQ(dav_basic_authorization("妈妈", "pa:ss"), "Basic 5aaI5aaIOnBhOnNz");
  struct Case {
    std::string text;
    bool user;
    bool password;
  };
  // The limits differ: 256 characters pass as a user name and 257 do not, while 257 still pass as
  // a password and 1025 do not. An empty password is accepted, an empty user name is not.
  const Case cases[] = {
      {"mama", true, true},
      {"妈妈 m", true, true},
      {"", false, true},
      {"a:b", false, true},
      {"a\nb", false, false},
      {std::string("a\0b", 3), false, false},
      {"\xff", false, false},
      {std::string(256, 'u'), true, true},
      {std::string(257, 'u'), false, true},
      {std::string(1025, 'p'), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    EXPECT_EQ(is_dav_user(c.text), c.user);
    EXPECT_EQ(is_dav_password(c.text), c.password);
  }
}

TEST(DavAnswers, OnlyFinalStatusesAreAnswers) {
  // Redirects and errors count as answers too; the accepted range runs from 200 to 599, with 199
  // and 600 tested just outside it. The 1xx codes are interim, with a final status still to
  // follow.
  for (const int status : {200, 201, 204, 207, 301, 302, 401, 404, 409, 507, 599}) {
    EXPECT_TRUE(is_dav_answer_status(status)) << status;
  }
  for (const int status : {0, 100, 101, 199, 600, 999, -1}) {
    EXPECT_FALSE(is_dav_answer_status(status)) << status;
  }
}

}  // namespace
}  // namespace qingribu

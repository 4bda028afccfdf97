// Which links the desktop opens for the page, and which addresses are the app's own.
#include "core/address_rules.h"

#include <gtest/gtest.h>

namespace qingribu {
namespace {

using namespace std::string_view_literals;

TEST(AddressPattern, OpensOnlyWebMailAndPhoneAddresses) {
  struct Case {
    std::string_view address;
    bool openable;
  };
  const Case cases[] = {
      {"https://example.com", true},
      {"http://localhost:8080/x", true},
      {"mailto:someone@example.com", true},
      {"tel:123", true},
      {"tel:12", true},
      {"https://xy", true},
      {"mailto:张三@example.com", true},
      {"mailto:", false},
      {"mailto:a", false},   // one word character and nothing after it
      {"https://x", false},  // likewise
      {"tel:", false},
      {"https://", false},
      {"https:///path", false},
      {"https://-x", false},
      {"tel:1\n", false},
      {"javascript:alert(1)//https://x.com", false},
      {"file:///etc/passwd", false},
      {"ftp://example.com", false},
      {"HTTPS://example.com", false},
      {" https://example.com", false},
      {"app://qingribu/index.html", false},
      {"", false},
      {"https://例子.测试/路径?q=值", true},
      {"https://example.com/%E4%BD%A0?a=1&b=2#top", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_openable_address(c.address), c.openable) << '"' << c.address << '"';
  }
}

TEST(AddressPattern, RefusesHiddenBlankAndMalformedAddresses) {
  // Each of these passed the bare pattern: none of the characters after the prefix needs to be
  // a word character but the first.
  const std::string_view refused[] = {
      "https://\u202Eexample.com"sv,    // right-to-left override
      "https://ex\u202Eelpmaxe.com"sv,  // … inside the host
      "https://\u200Bexample.com"sv,    // zero-width space
      "https://example.com/\u2060x"sv,  // word joiner
      "https://\u00A0example.com"sv,    // no-break space
      "https://\u3000example.com"sv,    // ideographic space
      "https://example.com/a b"sv,      // plain space
      "https://example.com/\u2028"sv,   // line separator
      "https://a\0b"sv,                 // a NUL would cut the address short
      "https://example.com\0"sv,
      "https://ab\nhttps://evil.example"sv,  // line feed after the first word characters
      "https://ab\r"sv,
      "mailto:a\tb@example.com"sv,
      "https://example.com/\x7f"sv,      // DEL
      "https://example.com/\xC2\x85"sv,  // NEL, a C1 control
      "https://example.com/\xff"sv,      // not UTF-8
      "https://example.com/\xE4\xBD"sv,  // a character cut in half
      "https://example.com/%zz"sv,       // malformed escape
      "https://example.com/100%"sv,
      "https://example.com:99999/"sv,  // no such port
      "https://[::1/"sv,               // unclosed address literal
  };
  for (const std::string_view address : refused) {
    EXPECT_FALSE(is_openable_address(address)) << '"' << address << '"';
  }
}

TEST(AddressPattern, TheCheckedTextIsTheTextToOpen) {
  const std::string_view address = "https://example.com/路径?q=1#frag"sv;
  const auto checked = OpenableAddress::check(address);
  ASSERT_TRUE(checked.has_value());
  EXPECT_EQ(checked->text(), address);
}

TEST(AppOrigin, RecognisesOnlyOurSchemeAndHost) {
  struct Case {
    const char* url;
    bool ours;
  };
  const Case cases[] = {
      {"app://qingribu", true},
      {"app://qingribu/", true},
      {"app://qingribu/index.html?x#y", true},
      {"app://qingribu?x", true},
      {"app://qingribu.evil/", false},
      {"app://qingribu:8080/", false},
      {"app://user@qingribu/", false},
      {"app://other/", false},
      {"apps://qingribu/", false},
      {"http://qingribu/", false},
      {"app:qingribu", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_app_origin_url(c.url), c.ours) << c.url;
  }
}

}  // namespace
}  // namespace qingribu

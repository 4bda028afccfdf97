// Which links the desktop opens for the page, and which addresses are the app's own.
#include "core/address_rules.h"

#include <gtest/gtest.h>

namespace qingribu {
namespace {

TEST(AddressPattern, OpensOnlyWebMailAndPhoneAddresses) {
  struct Case {
    const char* address;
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_openable_address(c.address), c.openable) << '"' << c.address << '"';
  }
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

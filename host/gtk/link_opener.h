// Opens an address with the desktop's default handler (browser, mail program, dialler).
#pragma once

#include <string>

#include "core/services.h"

namespace qingribu {

class DesktopLinkOpener final : public LinkOpener {
 public:
  void open(const std::string& address) override;
};

}  // namespace qingribu

// Opens an address with the desktop's default handler (browser, mail program, dialler).
#pragma once

#include "core/services.h"

namespace qingribu {

class DesktopLinkOpener final : public LinkOpener {
 public:
  void open(const OpenableAddress& address, Done done) override;
};

}  // namespace qingribu

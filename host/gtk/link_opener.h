// Opens an address with the desktop's default handler (browser, mail program, dialler), and the
// host's own folders with the file manager.
#pragma once

#include "core/services.h"

namespace qingribu {

class DesktopLinkOpener final : public LinkOpener {
 public:
  void open(const OpenableAddress& address, Done done) override;
  void open_folder(const std::string& path, Done done) override;
};

}  // namespace qingribu

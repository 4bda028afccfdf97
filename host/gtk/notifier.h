// Desktop notifications through GIO, under the application's identity.
#pragma once

#include <gio/gio.h>

#include <string>

#include "core/services.h"

namespace qingribu {

class DesktopNotifier final : public Notifier {
 public:
  explicit DesktopNotifier(GApplication* app) : app_(app) {}
  void notify(const std::string& title, const std::string& body) override;

 private:
  GApplication* app_;
  unsigned sent_ = 0;
};

}  // namespace qingribu

// The desktop switches as the page reaches them, and quitting for real from the page.
#pragma once

#include <functional>

#include "core/desktop_settings.h"
#include "core/services.h"

namespace qingribu {

class DesktopMode final : public DesktopControl {
 public:
  // `quit` ends the app for real; it runs on the main loop after the current command's reply.
  DesktopMode(DesktopPaths paths, std::function<void()> quit)
      : preferences_(std::move(paths)), quit_(std::move(quit)) {}

  DesktopSwitches switches() const override { return preferences_.switches(); }
  DesktopSwitches set_keep_running_after_close(bool on) override {
    preferences_.set_keep_running_after_close(on);
    return switches();
  }
  DesktopSwitches set_start_at_login(bool on) override {
    preferences_.set_start_at_login(on);
    return switches();
  }
  void quit() override;

  DesktopPreferences& preferences() { return preferences_; }

 private:
  DesktopPreferences preferences_;
  std::function<void()> quit_;
};

}  // namespace qingribu

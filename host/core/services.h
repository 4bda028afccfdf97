// What the command router needs from the platform, behind small interfaces so tests can observe it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/address_rules.h"

namespace qingribu {

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Hands a desktop notification to the system; does not wait for it to be shown.
  virtual void notify(const std::string& title, const std::string& body) = 0;
};

class LinkOpener {
 public:
  // Called once the launch has ended: nullopt when the handler was started, else why not.
  using Done = std::function<void(const std::optional<std::string>& error)>;

  virtual ~LinkOpener() = default;
  // Opens a checked address with the desktop's default handler, asynchronously; `done` is
  // called exactly once, possibly later from the main loop.
  virtual void open(const OpenableAddress& address, Done done) = 0;
  // Opens one of the host's own folders (never a path from the page) in the file manager, the
  // same way and with the same `done`.
  virtual void open_folder(const std::string& path, Done done) = 0;
};

// This computer's two desktop switches (never part of the plan or its export file).
struct DesktopSwitches {
  bool keep_running_after_close = false;  // closing the window hides it; reminders go on
  bool start_at_login = false;            // an autostart entry starts the app hidden at login
};

class DesktopControl {
 public:
  virtual ~DesktopControl() = default;
  virtual DesktopSwitches switches() const = 0;
  // Each stores the switch and gives back both as they now are; throws std::runtime_error, with
  // the switch unchanged, when it cannot be stored.
  virtual DesktopSwitches set_keep_running_after_close(bool on) = 0;
  virtual DesktopSwitches set_start_at_login(bool on) = 0;
  // Ends the app the way a quit signal does (the page's last change stored), once the current
  // command has been answered.
  virtual void quit() = 0;
};

}  // namespace qingribu

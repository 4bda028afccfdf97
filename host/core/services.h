// What the command router needs from the platform, behind small interfaces so tests can observe it.
#pragma once

#include <string>

namespace qingribu {

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Hands a desktop notification to the system; does not wait for it to be shown.
  virtual void notify(const std::string& title, const std::string& body) = 0;
};

class LinkOpener {
 public:
  virtual ~LinkOpener() = default;
  // Opens an already-checked address with the desktop's default handler, asynchronously.
  virtual void open(const std::string& address) = 0;
};

}  // namespace qingribu

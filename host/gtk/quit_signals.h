// A logout, a shutdown or Ctrl+C ends the app the way closing its window does, so the web view
// shuts down in order and the page's last change reaches storage.
#pragma once

#include <functional>

namespace qingribu {

// From now on SIGTERM, SIGINT and SIGHUP call `close` on the main loop instead of ending the
// process at once. `close` must outlive the main loop.
void close_on_quit_signals(const std::function<void()>& close);

}  // namespace qingribu

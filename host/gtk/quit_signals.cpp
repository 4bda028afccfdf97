/*
 * Runs `close` from the main loop on each quit signal; the sources stay installed, so a second
 * signal calls it again through the same pointer.
 */
#include "quit_signals.h"

#include <glib-unix.h>
#include <signal.h>

namespace qingribu {

void close_on_quit_signals(const std::function<void()>& close) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(
        signal,
        +[](gpointer data) -> gboolean {
          (*static_cast<const std::function<void()>*>(data))();
          return G_SOURCE_CONTINUE;
        },
        const_cast<std::function<void()>*>(&close));
  }
}

}  // namespace qingribu

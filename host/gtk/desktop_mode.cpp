#include "desktop_mode.h"

#include <glib.h>

namespace qingribu {

void DesktopMode::quit() {
  // Later, so the page's command is answered before its view goes.
  g_idle_add_once(
      +[](gpointer quit) { (*static_cast<std::function<void()>*>(quit))(); }, &quit_);
}

}  // namespace qingribu

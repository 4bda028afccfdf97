// The 32 x 32 application icon compiled into the executable, for the title bar and task bar.
#pragma once

#include <gtk/gtk.h>

namespace qingribu {

// Leaves the window without an icon of its own when the build had none.
void set_window_icon(GtkWindow* window);

}  // namespace qingribu

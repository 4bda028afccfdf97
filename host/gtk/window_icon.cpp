/*
 * Decodes the PNG held in the executable to 32 by 32 and sets it on the window, returning early
 * when it is absent or undecodable.
 */
#include "window_icon.h"

#include "embedded_files.h"

namespace qingribu {

void set_window_icon(GtkWindow* window) {
  const auto png = embedded_file("com.qingribu.app.png");
  if (!png) return;
  // The stream borrows these bytes, so png must outlive it.
  GInputStream* stream = g_memory_input_stream_new_from_data(png->data(), png->size(), nullptr);
  GdkPixbuf* loaded = gdk_pixbuf_new_from_stream_at_scale(stream, 32, 32, FALSE, nullptr, nullptr);
  g_object_unref(stream);
  if (!loaded) return;
  GdkPixbuf* icon = gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0);  // RGBA even from an RGB file
  g_object_unref(loaded);
  gtk_window_set_icon(window, icon);
  g_object_unref(icon);
}

}  // namespace qingribu

#include "link_opener.h"

#include <gdk/gdk.h>
#include <gio/gio.h>

namespace qingribu {
namespace {

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  char* address = static_cast<char*>(data);
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
    g_printerr("qingribu: could not open %s: %s\n", address, error->message);
    g_error_free(error);
  }
  g_free(address);
}

}  // namespace

void DesktopLinkOpener::open(const std::string& address) {
  GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gdk_display_get_default());
  g_app_info_launch_default_for_uri_async(address.c_str(), G_APP_LAUNCH_CONTEXT(context), nullptr,
                                          on_launched, g_strdup(address.c_str()));
  g_object_unref(context);
}

}  // namespace qingribu

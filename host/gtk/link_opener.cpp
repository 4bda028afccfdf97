#include "link_opener.h"

#include <gdk/gdk.h>
#include <gio/gio.h>

#include <string>
#include <utility>

namespace qingribu {
namespace {

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  auto* done = static_cast<LinkOpener::Done*>(data);
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    (*done)(std::nullopt);
  } else {
    const std::string message = error ? error->message : "the handler did not start";
    g_clear_error(&error);
    (*done)(message);
  }
  delete done;
}

}  // namespace

void DesktopLinkOpener::open(const OpenableAddress& address, Done done) {
  GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gdk_display_get_default());
  // The checked text holds no NUL, so the C string is all of it.
  g_app_info_launch_default_for_uri_async(address.text().c_str(), G_APP_LAUNCH_CONTEXT(context),
                                          nullptr, on_launched, new Done(std::move(done)));
  g_object_unref(context);
}

}  // namespace qingribu

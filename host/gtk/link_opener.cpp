/*
 * Hands addresses and folders to the desktop's default handler through GIO and reports the outcome
 * through the caller's callback. Both entry points end in one asynchronous launch, which keeps the
 * callback on the heap until GIO answers; success arrives as an empty optional, failure as an
 * error text.
 */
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

void launch(const char* uri, LinkOpener::Done done) {
  GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gdk_display_get_default());
  g_app_info_launch_default_for_uri_async(uri, G_APP_LAUNCH_CONTEXT(context), nullptr, on_launched,
                                          new LinkOpener::Done(std::move(done)));
  g_object_unref(context);
}

}  // namespace

void DesktopLinkOpener::open(const OpenableAddress& address, Done done) {
  // The checked text holds no NUL, so the C string is all of it.
  launch(address.text().c_str(), std::move(done));
}

void DesktopLinkOpener::open_folder(const std::string& path, Done done) {
  GError* error = nullptr;
  char* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
  if (!uri) {
    const std::string message = error ? error->message : "the folder has no address";
    g_clear_error(&error);
    done(message);
    return;
  }
  launch(uri, std::move(done));
  g_free(uri);
}

}  // namespace qingribu

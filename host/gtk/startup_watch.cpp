/*
 * Tracks whether the app's document has finished loading and decides from that what a failure
 * means. Three signal handlers share one heap-allocated Watch: load events set its flag, while
 * load errors and a dead web process read it to choose between reporting a fatal error and
 * carrying on.
 */
#include "startup_watch.h"

#include <string>

#include "core/app_metadata.h"

namespace qingribu {
namespace {

struct Watch {
  FatalError fatal;
  bool loaded = false;
};

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& watch = *static_cast<Watch*>(data);
  // A new load clears the flag, so a crash after the page was shown causes a reload, and a second
  // crash before that reload finishes is fatal rather than the start of an endless loop.
  if (event == WEBKIT_LOAD_STARTED) watch.loaded = false;
  if (event == WEBKIT_LOAD_FINISHED) watch.loaded = true;
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, const char* uri, GError* error,
                        gpointer data) {
  auto& watch = *static_cast<Watch*>(data);
  // A load that gives way to another one is no failure.
  const bool replaced =
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      error->domain == WEBKIT_POLICY_ERROR;
  if (!watch.loaded && !replaced) {
    watch.fatal(std::string("the web view could not load ") + (uri ? uri : "the page") + ": " +
                error->message);
  }
  return FALSE;
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                               gpointer data) {
  auto& watch = *static_cast<Watch*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const char* why =
      reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "ran out of memory" : "stopped";
  if (!watch.loaded) {
    watch.fatal(std::string("the web view's process ") + why + " before the page was shown");
    return;
  }
  // Every change is already stored, so showing the document anew loses nothing.
  webkit_web_view_load_uri(view, std::string(kEntryUrl).c_str());
}

}  // namespace

void watch_startup(WebKitWebView* view, FatalError fatal) {
  auto* watch = new Watch{std::move(fatal)};
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), watch);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), watch);
  // Only this connection frees the Watch, when its closure goes, so it must not be disconnected
  // while the other two remain.
  g_signal_connect_data(
      view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), watch,
      [](gpointer data, GClosure*) { delete static_cast<Watch*>(data); }, GConnectFlags{});
}

}  // namespace qingribu

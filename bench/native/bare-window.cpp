// Baseline for the start-up benchmark: the least a WebKitGTK window needs to show the page.
// One GTK window of the app's size with one web view on a persistent profile set up as the app's
// (host/gtk/web_profile.cpp), loading the built page straight from disk. No app scheme, no page
// scripts, no bridge, no services.
// Prints "load-finished <CLOCK_MONOTONIC microseconds> <uri>" when the document has loaded, then
// "today-painted …" once the page has drawn its first Today view (today-painted.h).
// Usage: bare-window DIST_DIR [--no-compositing]
//   --no-compositing  draws the way the app does (no accelerated compositing), so a measured cost
//                     can be told apart from the drawing mode's.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>

#include "today-painted.h"
#include "web_profile.h"

namespace {

constexpr char kDataName[] = "qingribu-bench-bare";

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  std::printf("load-finished %lld %s\n", static_cast<long long>(g_get_monotonic_time()),
              webkit_web_view_get_uri(view));
  std::fflush(stdout);
  bench::report_today_painted(view);
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  const bool no_compositing = argc == 3 && std::strcmp(argv[2], "--no-compositing") == 0;
  if (argc != 2 && !no_compositing) {
    std::fprintf(stderr, "usage: %s DIST_DIR [--no-compositing]\n", argv[0]);
    return 2;
  }
  char* index = g_build_filename(argv[1], "index.html", nullptr);
  char* uri = g_filename_to_uri(index, nullptr, nullptr);
  g_free(index);
  if (!uri) {
    std::fprintf(stderr, "bare-window: %s is not an absolute folder\n", argv[1]);
    return 2;
  }

  WebKitWebContext* context = qingribu::create_profile_context(kDataName);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  // The document's module and style sheet carry "crossorigin"; from file:// they load only
  // when file pages may read other files.
  webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
  if (no_compositing) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare window");
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 720);
  gtk_widget_set_size_request(window, 360, 480);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  g_free(uri);

  gtk_main();
  g_object_unref(context);
  return 0;
}

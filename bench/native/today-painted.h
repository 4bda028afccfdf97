// Shared by the bare window and the load probe. The page marks "qingribu:painted" once the frame
// holding the first Today view has been drawn. After a load has finished, this waits for that
// mark in the page and prints "today-painted <wall-clock ms since the epoch> <uri>", so the
// benchmark can compare it with the wall-clock time at which it spawned the process.
#pragma once

#include <webkit2/webkit2.h>

#include <cstdio>

namespace bench {

inline constexpr char kWaitForPaintedMark[] = R"JS(
return new Promise((resolve) => {
  const look = () => {
    const mark = performance.getEntriesByName('qingribu:painted')[0];
    if (mark) resolve(performance.timeOrigin + mark.startTime);
    // A hidden page paints nothing: wait until it is shown rather than poll (and cost) meanwhile.
    else if (document.hidden) document.addEventListener('visibilitychange', look, { once: true });
    else setTimeout(look, 25);
  };
  look();
});
)JS";

inline void on_painted_mark(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    std::fprintf(stderr, "today-painted: %s\n", error->message);
    g_error_free(error);
    return;
  }
  if (jsc_value_is_number(value)) {
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
    std::printf("today-painted %.3f %s\n", jsc_value_to_double(value), uri ? uri : "");
    std::fflush(stdout);
  }
  g_object_unref(value);
}

inline void report_today_painted(WebKitWebView* view) {
  webkit_web_view_call_async_javascript_function(view, kWaitForPaintedMark, -1, nullptr, nullptr,
                                                 nullptr, nullptr, on_painted_mark, nullptr);
}

}  // namespace bench

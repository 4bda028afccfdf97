// Preloaded into an unchanged executable by the start-up benchmark (LD_PRELOAD): prints
// "load-finished <CLOCK_MONOTONIC microseconds> <uri>" whenever any web view of the process
// finishes a load, in the same form as the bare window, and then "today-painted …" (see
// today-painted.h). It wraps the two ways a GTK WebKit program starts a navigation, installs one
// signal emission hook at the first call, and removes itself from LD_PRELOAD so the web and
// network processes start as they would.
//
// QINGRIBU_BENCH_TUNING, a comma-separated list, changes the web view's set-up before the first
// load, so one knob can be measured at a time without rebuilding the app:
//   set.<WebKitSettings property>=<value>   e.g. set.hardware-acceleration-policy=never,
//                                           set.enable-webgl=false
//   cache=viewer|browser|doc-browser        the context's cache model
//   web-pressure=<MB>[/<conservative>/<strict>/<poll s>]   memory pressure settings of the web
//   net-pressure=<MB>[/<conservative>/<strict>/<poll s>]   and of the network process
//   env.<NAME>=<value>                      an environment variable the child processes inherit
//   feature.<identifier>=true|false         one of webkit_settings_get_all_features()
//   gtk.<GtkSettings property>=<value>      the application's GTK settings, which the engine
//                                           follows too, e.g. gtk.gtk-overlay-scrolling=false
//
// With QINGRIBU_BENCH_COMMANDS=1 each line read from standard input is the body of a JavaScript
// function run in the first web view (it may return a promise); the probe then prints
// "js-done <line number> ok <JSON of the value>" or "js-done <line number> error <message>". The
// idle benchmark reaches each screen of the unchanged release app this way. A line
// "gtk-set <GtkSettings property> <value>" changes the application's GTK settings instead.
#include <dlfcn.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine_feature.h"
#include "today-painted.h"

namespace {

using Knobs = std::vector<std::pair<std::string, std::string>>;

Knobs& knobs() {
  static Knobs list;
  return list;
}

[[noreturn]] void bad_knob(const std::string& what) {
  std::fprintf(stderr, "load-probe: %s\n", what.c_str());
  std::exit(2);
}

Knobs parse_knobs(const char* text) {
  Knobs list;
  std::string all(text ? text : "");
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find(',', start);
    if (end == std::string::npos) end = all.size();
    const std::string item = all.substr(start, end - start);
    start = end + 1;
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    if (eq == std::string::npos) bad_knob("knob without a value: " + item);
    list.emplace_back(item.substr(0, eq), item.substr(eq + 1));
  }
  return list;
}

const std::string* knob(const std::string& name) {
  for (const auto& [key, value] : knobs()) {
    if (key == name) return &value;
  }
  return nullptr;
}

WebKitMemoryPressureSettings* pressure_settings(const std::string& spec) {
  // <MB>[/<conservative>/<strict>/<poll s>]
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t slash = spec.find('/', start);
    parts.push_back(spec.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, std::stoul(parts[0]));
  if (parts.size() > 2) {
    webkit_memory_pressure_settings_set_conservative_threshold(settings, std::stod(parts[1]));
    webkit_memory_pressure_settings_set_strict_threshold(settings, std::stod(parts[2]));
  }
  if (parts.size() > 3) {
    webkit_memory_pressure_settings_set_poll_interval(settings, std::stod(parts[3]));
  }
  return settings;
}

void set_property_from_text(GObject* object, const std::string& name, const std::string& text) {
  GParamSpec* spec = g_object_class_find_property(G_OBJECT_GET_CLASS(object), name.c_str());
  if (!spec) bad_knob("no such setting: " + name);
  GValue value = G_VALUE_INIT;
  g_value_init(&value, spec->value_type);
  if (spec->value_type == G_TYPE_BOOLEAN) {
    g_value_set_boolean(&value, text == "true" || text == "on" || text == "1");
  } else if (G_TYPE_IS_ENUM(spec->value_type)) {
    auto* klass = static_cast<GEnumClass*>(g_type_class_ref(spec->value_type));
    GEnumValue* entry = g_enum_get_value_by_nick(klass, text.c_str());
    if (!entry) bad_knob("no value " + text + " for " + name);
    g_value_set_enum(&value, entry->value);
    g_type_class_unref(klass);
  } else if (spec->value_type == G_TYPE_UINT) {
    g_value_set_uint(&value, std::stoul(text));
  } else if (spec->value_type == G_TYPE_INT) {
    g_value_set_int(&value, std::stoi(text));
  } else if (spec->value_type == G_TYPE_STRING) {
    g_value_set_string(&value, text.c_str());
  } else {
    bad_knob("cannot set " + name + " from text");
  }
  g_object_set_property(object, name.c_str(), &value);
  g_value_unset(&value);
}

void set_feature(WebKitSettings* settings, const std::string& identifier, const std::string& text) {
  if (text != "true" && text != "false") bad_knob("feature." + identifier + " takes true or false");
  if (!qingribu::set_engine_feature(settings, identifier.c_str(), text == "true"))
    bad_knob("no web engine feature " + identifier);
}

void tune_view(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  for (const auto& [key, value] : knobs()) {
    if (key.rfind("set.", 0) == 0) set_property_from_text(G_OBJECT(settings), key.substr(4), value);
    if (key.rfind("feature.", 0) == 0) set_feature(settings, key.substr(8), value);
    if (key.rfind("gtk.", 0) == 0)
      set_property_from_text(G_OBJECT(gtk_settings_get_default()), key.substr(4), value);
  }
  if (const std::string* model = knob("cache")) {
    WebKitCacheModel cache = *model == "viewer"    ? WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER
                             : *model == "browser" ? WEBKIT_CACHE_MODEL_WEB_BROWSER
                                                   : WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER;
    webkit_web_context_set_cache_model(webkit_web_view_get_context(view), cache);
  }
}

gboolean on_load_changed(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
  if (n_values < 2) return TRUE;
  auto* view = WEBKIT_WEB_VIEW(g_value_get_object(&values[0]));
  if (g_value_get_enum(&values[1]) == WEBKIT_LOAD_FINISHED) {
    const char* uri = webkit_web_view_get_uri(view);
    std::printf("load-finished %lld %s\n", static_cast<long long>(g_get_monotonic_time()),
                uri ? uri : "");
    std::fflush(stdout);
    bench::report_today_painted(view);
  }
  return TRUE;  // stay installed
}

WebKitWebView* command_view = nullptr;
int command_count = 0;

void on_command_done(GObject* view, GAsyncResult* result, gpointer data) {
  const int number = GPOINTER_TO_INT(data);
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    std::string message = error->message;
    for (char& c : message) {
      if (c == '\n') c = ' ';
    }
    std::printf("js-done %d error %s\n", number, message.c_str());
    g_error_free(error);
  } else {
    char* json = jsc_value_to_json(value, 0);
    std::printf("js-done %d ok %s\n", number, json ? json : "null");
    g_free(json);
    g_object_unref(value);
  }
  std::fflush(stdout);
}

gboolean on_command_line(GIOChannel* channel, GIOCondition, gpointer) {
  char* line = nullptr;
  gsize length = 0;
  const GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) return G_SOURCE_REMOVE;
  if (line && std::strncmp(line, "gtk-set ", 8) == 0) {
    // "gtk-set <GtkSettings property> <value>": changes the application's GTK settings now, as a
    // user's desktop settings would while the app runs.
    command_count += 1;
    std::string rest(line + 8);
    while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) rest.pop_back();
    const size_t space = rest.find(' ');
    set_property_from_text(G_OBJECT(gtk_settings_get_default()), rest.substr(0, space),
                           space == std::string::npos ? "" : rest.substr(space + 1));
    std::printf("js-done %d ok null\n", command_count);
    std::fflush(stdout);
    g_free(line);
  } else if (line) {
    command_count += 1;
    webkit_web_view_call_async_javascript_function(command_view, line, -1, nullptr, nullptr,
                                                   nullptr, nullptr, on_command_done,
                                                   GINT_TO_POINTER(command_count));
    g_free(line);
  }
  return G_SOURCE_CONTINUE;
}

void listen_for_commands(WebKitWebView* view) {
  const char* wanted = std::getenv("QINGRIBU_BENCH_COMMANDS");
  if (!wanted || std::string(wanted) != "1") return;
  unsetenv("QINGRIBU_BENCH_COMMANDS");
  command_view = view;
  GIOChannel* channel = g_io_channel_unix_new(0);
  g_io_add_watch(channel, G_IO_IN, on_command_line, nullptr);
}

void before_first_load(WebKitWebView* view) {
  static bool done = false;
  if (done) return;
  done = true;
  gpointer klass = g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);
  guint signal = g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW);
  g_signal_add_emission_hook(signal, 0, on_load_changed, nullptr, nullptr);
  g_type_class_unref(klass);
  tune_view(view);
  listen_for_commands(view);
}

template <typename Fn>
Fn next(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void leave_children_alone() {
  unsetenv("LD_PRELOAD");
  knobs() = parse_knobs(std::getenv("QINGRIBU_BENCH_TUNING"));
  unsetenv("QINGRIBU_BENCH_TUNING");
  for (const auto& [key, value] : knobs()) {
    if (key.rfind("env.", 0) == 0) setenv(key.substr(4).c_str(), value.c_str(), 1);
  }
  // Network processes take these when they start, from any data manager made afterwards.
  if (const std::string* spec = knob("net-pressure")) {
    WebKitMemoryPressureSettings* settings = pressure_settings(*spec);
    webkit_website_data_manager_set_memory_pressure_settings(settings);
    webkit_memory_pressure_settings_free(settings);
  }
}

}  // namespace

extern "C" {

WebKitWebContext* webkit_web_context_new_with_website_data_manager(
    WebKitWebsiteDataManager* manager) {
  static auto real = next<WebKitWebContext* (*)(WebKitWebsiteDataManager*)>(
      "webkit_web_context_new_with_website_data_manager");
  const std::string* spec = knob("web-pressure");
  if (!spec) return real(manager);
  // A construct-only property: the context has to be made with it.
  WebKitMemoryPressureSettings* settings = pressure_settings(*spec);
  auto* context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager,
                                      "memory-pressure-settings", settings, nullptr));
  webkit_memory_pressure_settings_free(settings);
  return context;
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
  static auto real = next<void (*)(WebKitWebView*, const gchar*)>("webkit_web_view_load_uri");
  before_first_load(view);
  real(view, uri);
}

void webkit_web_view_load_request(WebKitWebView* view, WebKitURIRequest* request) {
  static auto real =
      next<void (*)(WebKitWebView*, WebKitURIRequest*)>("webkit_web_view_load_request");
  before_first_load(view);
  real(view, request);
}

}  // extern "C"

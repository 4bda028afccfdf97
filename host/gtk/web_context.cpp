/*
 * Builds the web context on a data manager whose folders carry the app's id, then adds the
 * sandbox, the app's URI scheme and download handling.
 */
#include "web_context.h"

#include <string>

#include "app_scheme.h"
#include "core/app_metadata.h"
#include "downloads.h"
#include "web_view_tuning.h"

namespace qingribu {

WebKitWebContext* create_web_context() {
  const std::string app_id(kAppId);
  char* data_dir = g_build_filename(g_get_user_data_dir(), app_id.c_str(), nullptr);
  char* cache_dir = g_build_filename(g_get_user_cache_dir(), app_id.c_str(), nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);

  WebKitWebContext* context = new_tuned_web_context(data);
  g_object_unref(data);
  // The sandbox has to be switched on before the first web process starts, so it is set before a
  // view can use the context.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  register_app_scheme(context);
  save_downloads_to_user_folder(context);
  return context;
}

}  // namespace qingribu

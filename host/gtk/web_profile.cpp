/*
 * Builds a sandboxed web context whose storage and cache folders carry the same name under the
 * user's data and cache directories.
 */
#include "web_profile.h"

#include "web_view_tuning.h"

namespace qingribu {

WebKitWebContext* create_profile_context(const char* name) {
  char* data_dir = g_build_filename(g_get_user_data_dir(), name, nullptr);
  char* cache_dir = g_build_filename(g_get_user_cache_dir(), name, nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);

  WebKitWebContext* context = new_tuned_web_context(data);
  g_object_unref(data);
  // Has to be set before the context starts its first web process.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  return context;
}

}  // namespace qingribu

/*
 * Assembles the app's web context: a persistent profile named by the app id, then the app scheme
 * and download handling.
 */
#include "web_context.h"

#include <string>

#include "app_scheme.h"
#include "core/app_metadata.h"
#include "downloads.h"
#include "web_profile.h"

namespace qingribu {

WebKitWebContext* create_web_context() {
  WebKitWebContext* context = create_profile_context(std::string(kAppId).c_str());
  register_app_scheme(context);
  save_downloads_to_user_folder(context);
  return context;
}

}  // namespace qingribu

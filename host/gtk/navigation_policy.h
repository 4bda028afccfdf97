// Keeps the window on the app origin: nothing else loads in it and no second window opens.
// A link the user clicks to a web, mail or phone address goes to the desktop's default handler.
#pragma once

#include <webkit2/webkit2.h>

#include "core/services.h"

namespace qingribu {

void keep_on_app_origin(WebKitWebView* view, LinkOpener& opener);

}  // namespace qingribu

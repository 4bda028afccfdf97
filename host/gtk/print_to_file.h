// Test builds only: with QINGRIBU_PRINT_TO_FILE=/path.pdf set, window.print() writes that PDF
// without a dialog, so tests can see the printed sheet and the page's "afterprint".
#pragma once

#include <webkit2/webkit2.h>

namespace qingribu {

void print_to_file_when_asked(WebKitWebView* view);

}  // namespace qingribu

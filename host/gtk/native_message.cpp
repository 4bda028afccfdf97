/*
 * Shows an error dialog that is destroyed on any response, without a nested main loop, so the
 * caller carries on at once.
 */
#include "native_message.h"

#include <cstdio>

#include "core/app_metadata.h"

namespace qingribu {
namespace {

#ifdef QINGRIBU_TEST_BUILD
void trace_for_tests(const std::string& primary, const std::string& secondary) {
  const char* log = g_getenv("QINGRIBU_MESSAGE_LOG");
  if (!log || !*log) return;
  // Opened and closed for each message, so a line that could be written is in the file when
  // show_error_message() returns.
  if (FILE* file = std::fopen(log, "a")) {
    std::fprintf(file, "%s | %s\n", primary.c_str(), secondary.c_str());
    std::fclose(file);
  }
}
#endif

}  // namespace

void show_error_message(GtkWindow* parent, const std::string& primary,
                        const std::string& secondary) {
  // Both texts go in through "%s", so a percent sign in a message, as in "100% full", is not read
  // as a format directive.
  GtkWidget* dialog =
      gtk_message_dialog_new(parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_ERROR,
                             GTK_BUTTONS_OK, "%s", primary.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", secondary.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), std::string(kProductName).c_str());
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(dialog);
#ifdef QINGRIBU_TEST_BUILD
  trace_for_tests(primary, secondary);
#endif
}

}  // namespace qingribu

// 晴日簿: starts the one window of the app.
#include <glib.h>

#include <exception>

#include "gtk/application.h"

int main(int argc, char** argv) {
  try {
    return qingribu::run_application(argc, argv);
  } catch (const std::exception& error) {
    g_printerr("qingribu: running the application failed: %s\n", error.what());
    return 1;
  }
}

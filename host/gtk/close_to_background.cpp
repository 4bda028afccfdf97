/*
 * Decides what a window's close request does: hide the window, or close the page and then the
 * window. The quitting flag and the switch are read at each request, so a change counts from the
 * next close.
 */
#include "close_to_background.h"

#include "page_close.h"

namespace qingribu {
namespace {

constexpr const char* kNoticeTitle = "晴日簿 仍在后台提醒";
constexpr const char* kNoticeBody =
    "窗口已关闭，提醒和番茄钟照常进行。再次打开晴日簿或点这条通知即可回到窗口；"
    "要完全退出，请在“设置”的“桌面”卡片中点“退出晴日簿”，或在程序图标的菜单中选“退出”。";

gboolean on_delete(GtkWidget* window, GdkEvent*, gpointer data) {
  const auto& parts = *static_cast<CloseToBackground*>(data);
  if (*parts.quitting || !parts.preferences->switches().keep_running_after_close) {
    close_page_then_window(GTK_WINDOW(window), parts.view);
    // TRUE stops GTK's default handling, which would destroy the window at once.
    return TRUE;
  }
  gtk_widget_hide(window);
  if (parts.preferences->take_background_notice()) {
    try {
      parts.notifier->notify(kNoticeTitle, kNoticeBody);
    } catch (...) {
      // The window is hidden either way; a missing notice must not keep it open.
    }
  }
  return TRUE;
}

}  // namespace

void close_to_background(GtkWindow* window, CloseToBackground parts) {
  // The connection owns this heap copy and frees it when it ends; the pointers inside are borrowed
  // and must outlive it.
  g_signal_connect_data(
      window, "delete-event", G_CALLBACK(on_delete), new CloseToBackground(parts),
      [](gpointer data, GClosure*) { delete static_cast<CloseToBackground*>(data); },
      GConnectFlags{});
}

}  // namespace qingribu

#include "disk_room_watch.h"

#include <memory>

#include "page_scripts.h"

namespace qingribu {
namespace {

constexpr guint kEverySeconds = 2;
// The event carries nothing: the page asks the host.
constexpr char kChangedEvent[] = "qingribu-disk-room-changed";

struct Watch {
  GWeakRef view;
  DiskRoomWatch* room;
  SerialWorker* worker;
  bool asking = false;
};

gboolean ask(gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&watch->view));
  if (!view) return G_SOURCE_REMOVE;
  g_object_unref(view);
  if (watch->asking) return G_SOURCE_CONTINUE;  // a slow disk: one question at a time
  watch->asking = true;
  auto changed = std::make_shared<bool>(false);
  watch->worker->run([watch, changed] { watch->room->room(0, changed.get()); },
                     [watch, changed] {
                       watch->asking = false;
                       if (!*changed) return;
                       if (auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&watch->view))) {
                         tell_page_event(view, kChangedEvent);
                         g_object_unref(view);
                       }
                     });
  return G_SOURCE_CONTINUE;
}

}  // namespace

guint watch_disk_room(WebKitWebView* view, DiskRoomWatch& room, SerialWorker& worker) {
  auto* watch = new Watch{{}, &room, &worker};
  g_weak_ref_init(&watch->view, view);
  // The watch stays while the app runs: an answer still on its way may come back to it after
  // the view has gone.
  return g_timeout_add_seconds(kEverySeconds, ask, watch);
}

}  // namespace qingribu

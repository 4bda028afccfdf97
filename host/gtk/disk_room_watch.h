// Watches the free space of the disk holding the records and tells the page when it runs out or
// comes back, so the page can stop saying "saved" at once (the web view writes its storage to
// disk later and never tells the page that it could not).
#pragma once

#include <webkit2/webkit2.h>

#include "core/disk_room.h"
#include "core/serial_worker.h"

namespace qingribu {

// Asks `room` every few seconds on `worker` (a stuck disk holds only that thread) and, when the
// answer differs from the last one anybody was given (the page asks too), dispatches the page's
// room-changed event; the page then asks for itself. Lives
// as long as the view; returns the timer's source id.
guint watch_disk_room(WebKitWebView* view, DiskRoomWatch& room, SerialWorker& worker);

}  // namespace qingribu

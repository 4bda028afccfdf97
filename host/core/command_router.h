// Routes a command from the page (name + JSON arguments) to its handler and produces its reply.
// One table maps command names to handlers; its names are the grant list, all others are refused.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "backup_store.h"
#include "disk_room.h"
#include "serial_worker.h"
#include "services.h"

namespace qingribu {

struct CommandReply {
  bool ok = false;
  std::string json;   // the result as JSON text when ok ("null", "\"granted\"", "true")
  std::string error;  // the error text when not ok
};

class CommandRouter {
 public:
  using Reply = std::function<void(const CommandReply& reply)>;

  // With `backup_worker`, the backups' file work (write, list, read) and the disk room's question
  // run on that worker and are answered from the main loop; without one they run in dispatch.
  // Without `disk_room`, the records' disk counts as having room.
  CommandRouter(Notifier& notifier, LinkOpener& opener, DesktopControl& desktop,
                BackupStore& backups, SyncPlatform& sync, KeyRing& keys, DavPlatform& dav,
                SerialWorker* backup_worker = nullptr, DiskRoomWatch* disk_room = nullptr);

  // command: the whole name, compared byte for byte (an embedded NUL is part of it).
  // args_json: the argument record as JSON text ("{}" when omitted).
  // `reply` is called exactly once: at once for most commands, later for one that waits on the
  // platform (opening a link answers when the launch has succeeded or failed; the sync folder's
  // files are read and written off the main loop). Never throws.
  void dispatch(std::string_view command, std::string_view args_json, Reply reply) const;

 private:
  Notifier& notifier_;
  LinkOpener& opener_;
  DesktopControl& desktop_;
  BackupStore& backups_;
  SyncPlatform& sync_;
  KeyRing& keys_;
  DavPlatform& dav_;
  SerialWorker* backup_worker_;
  DiskRoomWatch* disk_room_;
};

}  // namespace qingribu

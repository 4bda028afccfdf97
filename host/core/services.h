// What the command router needs from the platform, behind small interfaces so tests can observe it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/address_rules.h"
#include "core/sync_folder.h"
#include "core/webdav_rules.h"

namespace qingribu {

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Hands a desktop notification to the system; does not wait for it to be shown.
  virtual void notify(const std::string& title, const std::string& body) = 0;
};

class LinkOpener {
 public:
  // Called once the launch has ended: nullopt when the handler was started, else why not.
  using Done = std::function<void(const std::optional<std::string>& error)>;

  virtual ~LinkOpener() = default;
  // Opens a checked address with the desktop's default handler, asynchronously; `done` is
  // called exactly once, possibly later from the main loop.
  virtual void open(const OpenableAddress& address, Done done) = 0;
  // Opens one of the host's own folders (never a path from the page) in the file manager, the
  // same way and with the same `done`.
  virtual void open_folder(const std::string& path, Done done) = 0;
};

// This computer's two desktop switches (never part of the plan or its export file).
struct DesktopSwitches {
  bool keep_running_after_close = false;  // closing the window hides it; reminders go on
  bool start_at_login = false;            // an autostart entry starts the app hidden at login
};

class DesktopControl {
 public:
  virtual ~DesktopControl() = default;
  virtual DesktopSwitches switches() const = 0;
  // Each stores the switch and gives back both as they now are; throws std::runtime_error, with
  // the switch unchanged, when it cannot be stored.
  virtual DesktopSwitches set_keep_running_after_close(bool on) = 0;
  virtual DesktopSwitches set_start_at_login(bool on) = 0;
  // Ends the app the way a quit signal does (the page's last change stored), once the current
  // command has been answered.
  virtual void quit() = 0;
};

// Where the sync space's folder is kept and watched, and the work on its files done.
class SyncPlatform {
 public:
  using Chosen = std::function<void(const std::optional<std::string>& folder)>;

  virtual ~SyncPlatform() = default;
  // The folder as kept in the desktop settings file; nullopt while no space is set up.
  virtual std::optional<std::string> sync_folder() const = 0;
  // Keeps the folder (nullopt forgets it) and watches it for changes from then on; throws
  // std::runtime_error, with nothing changed, when it cannot be stored.
  virtual void set_sync_folder(const std::optional<std::string>& folder) = 0;
  // A folder chooser of the desktop's; `done` gets nullopt when it is cancelled.
  virtual void choose_folder(Chosen done) = 0;
  // Runs `work` away from the main loop, one piece of work after another in the order asked,
  // then `then` on the main loop.
  virtual void in_background(std::function<void()> work, std::function<void()> then) = 0;
  // Test seam given to each write of the folder's files, run on the worker between the flush
  // and the rename (see SyncFolder::before_rename); none by default.
  virtual std::function<void(int folder_fd, const std::string& temporary)> before_rename() const {
    return {};
  }
};

// The user's keyring: a sync space's key, by the space's id. Each call ends with `done`, later,
// on the main loop; an error text says why the keyring refused. The key never leaves it except
// to the caller.
class KeyRing {
 public:
  using Done = std::function<void(const std::optional<std::string>& error)>;
  using Loaded = std::function<void(const std::optional<std::string>& key,
                                    const std::optional<std::string>& error)>;

  virtual ~KeyRing() = default;
  virtual void store(const std::string& space_id, const std::string& key, Done done) = 0;
  virtual void load(const std::string& space_id, Loaded done) = 0;
  virtual void forget(const std::string& space_id, Done done) = 0;

  // The password of a WebDAV server's user, by the server's address and the user name, the same
  // way. Forgetting with no server forgets every such password of the app's.
  struct Server {
    std::string url;
    std::string user;
  };
  virtual void store_password(const Server& server, const std::string& password, Done done) = 0;
  virtual void load_password(const Server& server, Loaded done) = 0;
  virtual void forget_password(const std::optional<Server>& server, Done done) = 0;
};

// A sync space on a WebDAV server: where it is (kept in the desktop settings file) and the
// requests made to it.
class DavPlatform {
 public:
  // How a request ended: an answer with any HTTP status, or no answer and why (`code`, never
  // a status's; `detail` in English, never a secret).
  struct Answer {
    int status = 0;
    std::optional<std::string> etag;
    std::string body;
  };
  struct Outcome {
    std::optional<Answer> answer;
    SyncErrorCode code = SyncErrorCode::io;
    std::string detail;
  };
  using Answered = std::function<void(Outcome outcome)>;

  virtual ~DavPlatform() = default;
  // The server's address and user name, both or neither.
  virtual std::optional<KeyRing::Server> dav_server() const = 0;
  // Keeps both (nullopt forgets them); throws std::runtime_error, with nothing changed, when
  // they cannot be stored.
  virtual void set_dav_server(const std::optional<KeyRing::Server>& server) = 0;
  // Sends the request with `authorization` as its Authorization header (never logged), follows
  // no redirect, reads at most the request's answer limit and calls `done` once, later, on the
  // main loop.
  virtual void send(DavOutgoing request, std::string authorization, Answered done) = 0;
};

}  // namespace qingribu

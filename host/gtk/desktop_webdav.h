// A sync space on a WebDAV server, as the page reaches it: the server's address and user kept in
// the desktop settings file, the requests made with libsoup on the main loop. The session follows
// no redirect, keeps no credentials of its own (the router's Basic header goes with each
// request), decodes no content, and trusts the system's certificate authorities plus, when the
// settings file names one, a PEM file of its own (a family server's own authority).
#pragma once

#include <libsoup/soup.h>

#include <set>

#include "core/desktop_settings.h"
#include "core/services.h"

namespace qingribu {

class DesktopWebDav final : public DavPlatform {
 public:
  explicit DesktopWebDav(DesktopPreferences& preferences);
  ~DesktopWebDav() override;
  DesktopWebDav(const DesktopWebDav&) = delete;
  DesktopWebDav& operator=(const DesktopWebDav&) = delete;

  std::optional<KeyRing::Server> dav_server() const override;
  void set_dav_server(const std::optional<KeyRing::Server>& server) override;
  void send(DavOutgoing request, std::string authorization, Answered done) override;
  // Test builds shorten the whole request's limit, so a test's trickling server meets it soon.
  void limit_requests_to(guint seconds) { request_seconds_ = seconds; }

  struct Request;  // one request in flight
  // A request that has ended is no longer in flight.
  void forget(Request* request);

 private:
  DesktopPreferences& preferences_;
  SoupSession* session_;
  std::set<Request*> in_flight_;
  guint request_seconds_;
};

}  // namespace qingribu

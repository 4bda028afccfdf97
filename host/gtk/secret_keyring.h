// The sync space's key in the user's keyring through the Secret Service: an item with the
// attributes app=qingribu and space=<id>, never a file of ours and never in a log. A WebDAV
// server's password likewise: app=qingribu, kind=webdav, url=<address>, user=<user name>.
#pragma once

#include "core/services.h"

namespace qingribu {

class SecretKeyRing final : public KeyRing {
 public:
  void store(const std::string& space_id, const std::string& key, Done done) override;
  void load(const std::string& space_id, Loaded done) override;
  void forget(const std::string& space_id, Done done) override;
  void store_password(const Server& server, const std::string& password, Done done) override;
  void load_password(const Server& server, Loaded done) override;
  void forget_password(const std::optional<Server>& server, Done done) override;
};

}  // namespace qingribu

// The sync space's key in the user's keyring through the Secret Service: an item with the
// attributes app=qingribu and space=<id>, never a file of ours and never in a log.
#pragma once

#include "core/services.h"

namespace qingribu {

class SecretKeyRing final : public KeyRing {
 public:
  void store(const std::string& space_id, const std::string& key, Done done) override;
  void load(const std::string& space_id, Loaded done) override;
  void forget(const std::string& space_id, Done done) override;
};

}  // namespace qingribu

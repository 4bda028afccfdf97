/*
 * Keeps two kinds of secret in the user's keyring, the sync space's key and server passwords,
 * through libsecret's asynchronous calls. Each operation moves the caller's callback to the heap
 * and passes it as user data; the matching completion function calls it once with the outcome and
 * deletes it. Both kinds share these completion functions and differ only in schema and
 * attributes. Store, load and forget must name the same attributes with the same values, or they
 * will not reach the same item.
 */
#include "secret_keyring.h"

#include <libsecret/secret.h>

#include <string>
#include <utility>

namespace qingribu {
namespace {

// Matched by its attributes alone, so an item stored by another tool with the same attributes
// is the same key.
const SecretSchema kSchema = {"com.qingribu.app.SyncKey",
                              SECRET_SCHEMA_DONT_MATCH_NAME,
                              {{"app", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {"space", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                              0,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

// As above, items match by attributes and not by schema name. Address and user are both part of
// the identity, so two users on one server have separate passwords.
const SecretSchema kPasswordSchema = {"com.qingribu.app.ServerPassword",
                                      SECRET_SCHEMA_DONT_MATCH_NAME,
                                      {{"app", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"kind", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"url", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};

// These values are written into stored items and compared on lookup: changing kApp or kWebDav
// would leave items already in a keyring unfound. The labels are only shown to people and take no
// part in matching.
constexpr const char* kApp = "qingribu";
constexpr const char* kLabel = "晴日簿 同步空间的密钥";
constexpr const char* kWebDav = "webdav";
constexpr const char* kPasswordLabel = "晴日簿 同步服务器的密码";

// The keyring's reason; libsecret's messages name the service, never the secret.
std::string reason(GError* error, const char* otherwise) {
  // Takes over `error`: the text is copied before the error is freed, so the caller must not use
  // its pointer afterwards. A null error gives `otherwise`.
  std::string text = error ? error->message : otherwise;
  g_clear_error(&error);
  return text;
}

void on_stored(GObject*, GAsyncResult* result, gpointer data) {
  auto* done = static_cast<KeyRing::Done*>(data);
  GError* error = nullptr;
  // A false result may come without an error, hence the fallback text.
  if (secret_password_store_finish(result, &error)) {
    (*done)(std::nullopt);
  } else {
    (*done)(reason(error, "the keyring did not store the secret"));
  }
  delete done;
}

void on_looked_up(GObject*, GAsyncResult* result, gpointer data) {
  auto* done = static_cast<KeyRing::Loaded*>(data);
  GError* error = nullptr;
  gchar* secret = secret_password_lookup_finish(result, &error);
  // The error is tested first because the secret is null both on failure and when nothing is
  // stored. Callers tell the two apart by the second value: a reason means failure, nullopt means
  // there is no such item.
  if (error) {
    (*done)(std::nullopt, reason(error, ""));
  } else if (!secret) {
    (*done)(std::nullopt, std::nullopt);
  } else {
    std::string key(secret);
    secret_password_free(secret);  // wiped, not only freed
    (*done)(key, std::nullopt);
    // Overwrites this copy once the callback has returned; the length stays the same, so the
    // existing buffer is reused.
    key.assign(key.size(), '\0');
  }
  delete done;
}

void on_cleared(GObject*, GAsyncResult* result, gpointer data) {
  auto* done = static_cast<KeyRing::Done*>(data);
  GError* error = nullptr;
  // FALSE without an error: there was no key to forget, which is what was asked.
  secret_password_clear_finish(result, &error);
  if (error) {
    (*done)(reason(error, ""));
  } else {
    (*done)(std::nullopt);
  }
  delete done;
}

}  // namespace

// Storing again for the same space replaces the earlier key, since the attributes match. The
// attribute list is name and value pairs ended by a null.
void SecretKeyRing::store(const std::string& space_id, const std::string& key, Done done) {
  secret_password_store(&kSchema, SECRET_COLLECTION_DEFAULT, kLabel, key.c_str(), nullptr,
                        on_stored, new Done(std::move(done)), "app", kApp, "space",
                        space_id.c_str(), nullptr);
}

void SecretKeyRing::load(const std::string& space_id, Loaded done) {
  secret_password_lookup(&kSchema, nullptr, on_looked_up, new Loaded(std::move(done)), "app", kApp,
                         "space", space_id.c_str(), nullptr);
}

void SecretKeyRing::forget(const std::string& space_id, Done done) {
  secret_password_clear(&kSchema, nullptr, on_cleared, new Done(std::move(done)), "app", kApp,
                        "space", space_id.c_str(), nullptr);
}

void SecretKeyRing::store_password(const Server& server, const std::string& password, Done done) {
  secret_password_store(&kPasswordSchema, SECRET_COLLECTION_DEFAULT, kPasswordLabel,
                        password.c_str(), nullptr, on_stored, new Done(std::move(done)), "app",
                        kApp, "kind", kWebDav, "url", server.url.c_str(), "user",
                        server.user.c_str(), nullptr);
}

void SecretKeyRing::load_password(const Server& server, Loaded done) {
  secret_password_lookup(&kPasswordSchema, nullptr, on_looked_up, new Loaded(std::move(done)),
                         "app", kApp, "kind", kWebDav, "url", server.url.c_str(), "user",
                         server.user.c_str(), nullptr);
}

// Without a server: every server password of the app's goes.
void SecretKeyRing::forget_password(const std::optional<Server>& server, Done done) {
  // An item matches when it has at least the attributes named, so leaving out "url" and "user"
  // covers all of them: with passwords for two servers stored, both match. "kind" and "app" still
  // confine the search.
  if (!server) {
    secret_password_clear(&kPasswordSchema, nullptr, on_cleared, new Done(std::move(done)), "app",
                          kApp, "kind", kWebDav, nullptr);
    // Past this point `server` is dereferenced, so it must hold a value.
    return;
  }
  secret_password_clear(&kPasswordSchema, nullptr, on_cleared, new Done(std::move(done)), "app",
                        kApp, "kind", kWebDav, "url", server->url.c_str(), "user",
                        server->user.c_str(), nullptr);
}

}  // namespace qingribu

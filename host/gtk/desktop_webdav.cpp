/*
 * Sends WebDAV requests over one shared libsoup session and reports each outcome through the
 * caller's callback. send puts the state on the heap as a Request, which passes through on_sent
 * and then rounds of read_more and on_read until finish answers and deletes it. The time limit and
 * the owner's destructor never end a request directly: they cancel it, and the pending async call
 * comes back to end it. in_flight_ lists the requests that still have an owner to answer for, so
 * the destructor can detach them.
 */
#include "desktop_webdav.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace qingribu {
namespace {

// Connecting and each wait on the socket; the whole request, answer included.
constexpr guint kSocketSeconds = 15;
constexpr guint kRequestSeconds = 60;
constexpr gsize kReadChunk = 64 * 1024;

// Rounds down to whole mebibytes: 4u << 20 gives "4 MiB", and a limit under 1 MiB would read "0
// MiB".
std::string mebibytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

// Flags can be combined, and the phrases follow the table's order: EXPIRED with BAD_IDENTITY gives
// "made out for another server name, expired". With none of these flags set the text is empty,
// which finish_with_error tests for.
std::string certificate_problems(GTlsCertificateFlags flags) {
  static constexpr std::pair<GTlsCertificateFlags, const char*> kProblems[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, "signed by an authority this computer does not trust"},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, "made out for another server name"},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, "not valid yet"},
      {G_TLS_CERTIFICATE_EXPIRED, "expired"},
      {G_TLS_CERTIFICATE_REVOKED, "revoked"},
      {G_TLS_CERTIFICATE_INSECURE, "made with an insecure algorithm"},
      {G_TLS_CERTIFICATE_GENERIC_ERROR, "not valid"},
  };
  std::string text;
  for (const auto& [flag, problem] : kProblems) {
    if ((flags & flag) == 0) continue;
    if (!text.empty()) text += ", ";
    text += problem;
  }
  return text;
}

}  // namespace

// The state of one request, passed as a raw pointer to the timer, the certificate signal and the
// async calls. One async call is pending at a time, and its callback either starts the next one or
// ends in finish, which deletes the request.
struct DesktopWebDav::Request {
  DesktopWebDav* owner = nullptr;  // null once the owner is gone: nobody is answered
  SoupSession* session = nullptr;
  SoupMessage* message = nullptr;
  GCancellable* cancellable = g_cancellable_new();
  GInputStream* stream = nullptr;
  guint limit_timer = 0;
  guint limit_seconds = 0;
  bool timed_out = false;
  std::uint64_t answer_limit = 0;
  bool answer_body_kept = true;
  std::optional<std::string> ca_file;
  GTlsCertificateFlags certificate_flags = static_cast<GTlsCertificateFlags>(0);
  std::string ca_problem;
  Answer answer;
  std::uint64_t read = 0;
  Answered done;

  ~Request() {
    // A timer left running would fire with a pointer to the deleted request.
    if (limit_timer) g_source_remove(limit_timer);
    if (stream) g_object_unref(stream);
    if (message) g_object_unref(message);
    if (session) g_object_unref(session);
    g_object_unref(cancellable);
  }
};

namespace {

using Request = DesktopWebDav::Request;

// Ends the request: the page is answered (once), then everything it held is let go. An answer
// body not read to its end is cancelled first, so closing it never waits on the server.
void finish(Request* request, DavPlatform::Outcome outcome);

void finish_with(Request* request, SyncErrorCode code, std::string detail) {
  finish(request, {std::nullopt, code, std::move(detail)});
}

// Why a request got no answer, as the page's codes.
void finish_with_error(Request* request, GError* error) {
  // Copied, because the error is freed before the request is finished.
  std::string message = error->message;
  SyncErrorCode code = SyncErrorCode::io;
  // The owner's destructor cancels as well, so timed_out is what marks a cancellation as the
  // whole-request limit.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) && request->timed_out) {
    code = SyncErrorCode::timeout;
    message = "the server did not answer within " + std::to_string(request->limit_seconds) + " s";
  } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
    code = SyncErrorCode::timeout;
    message = "the server did not answer within " + std::to_string(kSocketSeconds) + " s";
  } else if (error->domain == G_TLS_ERROR) {
    code = SyncErrorCode::tls;
    const std::string problems = certificate_problems(request->certificate_flags);
    // For an expired certificate and an authority file that cannot be opened, the text becomes
    // "the server's certificate is not trusted (expired); the certificate authority file … cannot
    // be read: …".
    if (g_error_matches(error, G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE) || !problems.empty()) {
      message = "the server's certificate is not trusted" +
                (problems.empty() ? std::string() : " (" + problems + ")");
      if (!request->ca_problem.empty()) message += "; " + request->ca_problem;
    } else {
      message = "the secure connection failed: " + message;
    }
  } else if (error->domain == G_RESOLVER_ERROR ||
             g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED) ||
             g_error_matches(error, G_IO_ERROR, G_IO_ERROR_HOST_UNREACHABLE) ||
             g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE) ||
             g_error_matches(error, G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND) ||
             g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_CONNECTED)) {
    code = SyncErrorCode::offline;
    message = "cannot reach the server: " + message;
  }
  g_error_free(error);
  finish_with(request, code, std::move(message));
}

// Releases the reference that finish handed over. The request is already deleted by now, so no
// user data is passed and a failed close is ignored.
void on_closed(GObject* stream, GAsyncResult* result, gpointer) {
  g_input_stream_close_finish(G_INPUT_STREAM(stream), result, nullptr);
  g_object_unref(stream);
}

void finish(Request* request, DavPlatform::Outcome outcome) {
  if (request->owner) {
    // Taken off the owner's list before the callback runs, so the list no longer names a request
    // that is about to be deleted, whatever the callback does.
    request->owner->forget(request);
    if (request->done) request->done(std::move(outcome));
  }
  if (request->stream) {
    g_cancellable_cancel(request->cancellable);
    // The request's own cancellable is already cancelled, so the close is given none. The stream
    // reference now belongs to on_closed; clearing the pointer keeps the destructor from dropping
    // it a second time.
    g_input_stream_close_async(request->stream, G_PRIORITY_DEFAULT, nullptr, on_closed, nullptr);
    request->stream = nullptr;
  }
  delete request;
}

// Deletes nothing, since the pending send or read still points to the request. That call returns
// with a cancelled error, which finish_with_error reports as a timeout.
gboolean on_request_limit(gpointer data) {
  auto* request = static_cast<Request*>(data);
  // Returning G_SOURCE_REMOVE already removes the source, so the id is cleared to keep the
  // destructor from removing it again.
  request->limit_timer = 0;
  request->timed_out = true;
  g_cancellable_cancel(request->cancellable);
  return G_SOURCE_REMOVE;
}

// Called only when the system's trust store refused the chain: it may still verify against the
// family's own authority named in the settings file, for this very server name.
gboolean on_accept_certificate(SoupMessage* message, GTlsCertificate* certificate,
                               GTlsCertificateFlags errors, gpointer data) {
  auto* request = static_cast<Request*>(data);
  // Noted before any return, so that a refusal can be explained to the page.
  request->certificate_flags = errors;
  if (!request->ca_file) return FALSE;
  GError* error = nullptr;
  GTlsDatabase* database = g_tls_file_database_new(request->ca_file->c_str(), &error);
  if (!database) {
    request->ca_problem = "the certificate authority file " + *request->ca_file +
                          " cannot be read: " + error->message;
    g_error_free(error);
    return FALSE;
  }
  GUri* uri = soup_message_get_uri(message);
  const int port = g_uri_get_port(uri);
  // g_uri_get_port gives -1 when the address names no port, and 443 is then used; an address with
  // :8443 keeps 8443. Passing the identity makes the check cover the host name as well as the
  // chain.
  GSocketConnectable* identity = g_network_address_new(g_uri_get_host(uri), port > 0 ? port : 443);
  const GTlsCertificateFlags flags =
      g_tls_database_verify_chain(database, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER,
                                  identity, nullptr, G_TLS_DATABASE_VERIFY_NONE, nullptr, &error);
  g_object_unref(identity);
  g_object_unref(database);
  // An error means the check could not be carried out; nonzero flags below mean it was, and the
  // certificate did not pass.
  if (error) {
    request->ca_problem =
        std::string("checking against ") + *request->ca_file + " failed: " + error->message;
    g_error_free(error);
    return FALSE;
  }
  if (flags != 0) {
    // This verdict replaces the system's: if the system reported an unknown authority and this
    // check finds the certificate expired, the page reads "(expired); nor by the authorities in
    // …".
    request->certificate_flags = flags;
    request->ca_problem = "nor by the authorities in " + *request->ca_file;
    return FALSE;
  }
  return TRUE;
}

void read_more(Request* request);

void on_read(GObject* stream, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<Request*>(data);
  GError* error = nullptr;
  GBytes* bytes = g_input_stream_read_bytes_finish(G_INPUT_STREAM(stream), result, &error);
  if (!bytes) return finish_with_error(request, error);
  gsize size = 0;
  const auto* chunk = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  if (size == 0) {
    g_bytes_unref(bytes);
    g_object_unref(request->stream);
    request->stream = nullptr;  // read to its end: the connection may serve the next request
    return finish(request, {std::move(request->answer), SyncErrorCode::io, {}});
  }
  // Counted apart from the body, which stays empty when it is not kept, and needed for answers
  // that declare no length. With a limit of 4194304, exactly that many bytes pass and one more is
  // over.
  request->read += size;
  if (request->read > request->answer_limit) {
    g_bytes_unref(bytes);
    // Too long a body is no failure when nobody wants it: the status and ETag are still delivered,
    // and finish cancels the rest.
    if (!request->answer_body_kept) {
      request->answer.body.clear();
      return finish(request, {std::move(request->answer), SyncErrorCode::io, {}});
    }
    return finish_with(request, SyncErrorCode::too_large,
                       "the server's answer is larger than " + mebibytes(request->answer_limit));
  }
  // chunk points into bytes, so it is copied before bytes is released.
  if (request->answer_body_kept) request->answer.body.append(chunk, size);
  g_bytes_unref(bytes);
  read_more(request);
}

void read_more(Request* request) {
  g_input_stream_read_bytes_async(request->stream, kReadChunk, G_PRIORITY_DEFAULT,
                                  request->cancellable, on_read, request);
}

// Runs once the response headers are in; the body is still to be read from the stream. From here
// an early end must go through finish, which cancels and closes that stream.
void on_sent(GObject* session, GAsyncResult* result, gpointer data) {
  auto* request = static_cast<Request*>(data);
  GError* error = nullptr;
  request->stream = soup_session_send_finish(SOUP_SESSION(session), result, &error);
  if (!request->stream) return finish_with_error(request, error);
  const int status = static_cast<int>(soup_message_get_status(request->message));
  if (!is_dav_answer_status(status)) {
    return finish_with(request, SyncErrorCode::io,
                       "the server answered with status " + std::to_string(status));
  }
  request->answer.status = status;
  SoupMessageHeaders* headers = soup_message_get_response_headers(request->message);
  if (const char* etag = soup_message_headers_get_one(headers, "ETag")) {
    request->answer.etag = etag;
  }
  // A declared length allows a refusal before any of the body is read. Without one, on_read does
  // the counting.
  if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH) {
    const goffset declared = soup_message_headers_get_content_length(headers);
    if (request->answer_body_kept) {
      if (static_cast<std::uint64_t>(declared) > request->answer_limit) {
        return finish_with(
            request, SyncErrorCode::too_large,
            "the server's answer is larger than " + mebibytes(request->answer_limit));
      }
      // The server chose this number, but the check above has capped it at answer_limit.
      request->answer.body.reserve(static_cast<std::size_t>(declared));
    }
  }
  read_more(request);
}

}  // namespace

DesktopWebDav::DesktopWebDav(DesktopPreferences& preferences)
    : preferences_(preferences),
      session_(soup_session_new_with_options("timeout", kSocketSeconds, "user-agent", "qingribu",
                                             nullptr)),
      request_seconds_(kRequestSeconds) {
  // The page's requests carry their own Basic header; content arrives exactly as stored.
  soup_session_remove_feature_by_type(session_, SOUP_TYPE_AUTH_MANAGER);
  // Nothing is unpacked, so the limit counts the body's bytes as the server encoded them.
  soup_session_remove_feature_by_type(session_, SOUP_TYPE_CONTENT_DECODER);
}

// Requests in flight are detached and cancelled, not deleted, because their async calls still
// point to them. Their callbacks run later, and finish then frees them without touching this
// object.
DesktopWebDav::~DesktopWebDav() {
  for (Request* request : in_flight_) {
    request->owner = nullptr;
    g_cancellable_cancel(request->cancellable);
  }
  g_object_unref(session_);
}

void DesktopWebDav::forget(Request* request) { in_flight_.erase(request); }

std::optional<KeyRing::Server> DesktopWebDav::dav_server() const {
  const auto& url = preferences_.sync_server_url();
  const auto& user = preferences_.sync_server_user();
  // An address without a user, or a user without an address, counts as no server.
  if (!url || !user) return std::nullopt;
  return KeyRing::Server{*url, *user};
}

void DesktopWebDav::set_dav_server(const std::optional<KeyRing::Server>& server) {
  if (!server) return preferences_.set_sync_server(std::nullopt);
  preferences_.set_sync_server(std::pair(server->url, server->user));
}

void DesktopWebDav::send(DavOutgoing outgoing, std::string authorization, Answered done) {
  SoupMessage* message = soup_message_new(outgoing.method.c_str(), outgoing.url.c_str());
  // The one case where the callback runs before send returns; otherwise it is called later from an
  // async callback.
  if (!message) {
    authorization.assign(authorization.size(), '\0');
    return done({std::nullopt, SyncErrorCode::bad_address, "the address cannot be requested"});
  }
  auto* request = new Request();
  request->owner = this;
  // The request may outlive this object, so it holds its own reference to the session.
  request->session = SOUP_SESSION(g_object_ref(session_));
  request->message = message;
  request->answer_limit = outgoing.answer_limit;
  request->answer_body_kept = outgoing.answer_body_kept;
  request->ca_file = preferences_.sync_server_ca_file();
  request->done = std::move(done);

  // A 3xx is the page's to see: a redirect to another host must not carry the password there.
  soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
  // A request with a body goes on a connection of its own: on a kept-alive one that the server
  // closed meanwhile, the session sends the request again by itself, and it has been seen to send
  // the upload again empty, which the move would then put over the device file.
  if (outgoing.body) soup_message_add_flags(message, SOUP_MESSAGE_NEW_CONNECTION);
  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  for (const auto& [name, value] : outgoing.headers) {
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  // Set after the other headers and with replace, so an Authorization value among them would be
  // overwritten, not sent beside this one.
  soup_message_headers_replace(headers, "Authorization", authorization.c_str());
  // The message has its own copy of the header by now, so this string can be overwritten.
  authorization.assign(authorization.size(), '\0');
  if (outgoing.body) {
    // The bytes point into this string without copying it, so it lives on the heap until their
    // last reference goes; the message keeps one after the unref below.
    auto* body = new std::string(std::move(*outgoing.body));
    GBytes* bytes = g_bytes_new_with_free_func(
        body->data(), body->size(), +[](gpointer text) { delete static_cast<std::string*>(text); },
        body);
    soup_message_set_request_body_from_bytes(
        message, outgoing.content_type.empty() ? nullptr : outgoing.content_type.c_str(), bytes);
    g_bytes_unref(bytes);
  }
  g_signal_connect(message, "accept-certificate", G_CALLBACK(on_accept_certificate), request);

  // Listed before the send starts, so the destructor can reach it for as long as it is pending.
  in_flight_.insert(request);
  request->limit_seconds = request_seconds_;
  request->limit_timer = g_timeout_add_seconds(request_seconds_, on_request_limit, request);
  soup_session_send_async(session_, message, G_PRIORITY_DEFAULT, request->cancellable, on_sent,
                          request);
}

}  // namespace qingribu

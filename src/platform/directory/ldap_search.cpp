/*
 * Runs a paged subtree search over LDAP. LdapSearch parses the path and takes the server either
 * from the path or, for a serverless path, from LocateDirectoryServer, which asks the lab route
 * first and the local route second. Connect opens a version 3 session and caps incoming message
 * size. TPagedSearch then requests pages, passing the server's cookie from one page to the next,
 * until the cookie comes back empty or the size limit is met, and gives each entry's first value
 * to the callback. LDAP failures are mapped to directory result codes on return.
 */
#include "platform/directory/ldap_search.h"

#include <ldap.h>
#include <sys/time.h>

#include <memory>

#include "platform/directory/directory_server_backend.h"
#include "platform/directory/ldap_path.h"
#include "platform/directory/ldap_result_code.h"
#include "platform/directory/winnt_container_backend.h"
#include "platform/routing/backend_table.h"
#include "platform/system/process_context.h"

namespace quenlar {

namespace {

// One entry larger than this is a hostile server's, not a directory's.
constexpr ber_len_t kMaxIncomingMessage = 16 << 20;

// Deleters that let unique_ptr release library-owned objects on every early return.
struct TLdapUnbind {
  void operator()(LDAP* ld) const { ldap_unbind_ext_s(ld, nullptr, nullptr); }
};
struct TMessageFree {
  void operator()(LDAPMessage* message) const { ldap_msgfree(message); }
};
struct TControlsFree {
  void operator()(LDAPControl** controls) const { ldap_controls_free(controls); }
};
using TConnection = std::unique_ptr<LDAP, TLdapUnbind>;
using TMessage = std::unique_ptr<LDAPMessage, TMessageFree>;

// A negative duration is clamped to zero, so a passed deadline turns into an immediate poll. For
// example, 1.5 s gives {1, 500000}.
timeval TimevalOf(std::chrono::steady_clock::duration duration) {
  auto micro = std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
  if (micro < 0) micro = 0;
  return timeval{static_cast<time_t>(micro / 1000000), static_cast<suseconds_t>(micro % 1000000)};
}

// Never returns success. A zero result code, or one the option call leaves unset, is reported as
// LDAP_OTHER, so a failed ldap_result never looks like 0.
int LastError(LDAP* ld) {
  int code = LDAP_OTHER;
  ldap_get_option(ld, LDAP_OPT_RESULT_CODE, &code);
  return code == LDAP_SUCCESS ? LDAP_OTHER : code;
}

class TSystemDirectoryServer final : public TDirectoryServerBackend {
 public:
  // Ignores the domain and returns the library's global default URI, or empty when none is
  // configured.
  std::string ServerFor(const std::string&) override {
    // The library has read ldap.conf (URI or HOST) into its global defaults.
    char* uri = nullptr;
    if (ldap_get_option(nullptr, LDAP_OPT_URI, &uri) != LDAP_OPT_SUCCESS || uri == nullptr) {
      return {};
    }
    std::string result = uri;
    // The library allocates the returned URI, so it is copied before being freed.
    ldap_memfree(uri);
    return result;
  }
};

// On failure it returns null and leaves the library's code in `error`. The handle is owned right
// away, so it is unbound even when the connect step fails.
TConnection Connect(const std::string& uri, const TLdapQuery& query, int& error) {
  LDAP* raw = nullptr;
  error = ldap_initialize(&raw, uri.c_str());
  TConnection ld(raw);
  if (error != LDAP_SUCCESS) return nullptr;
  int version = LDAP_VERSION3;
  ldap_set_option(ld.get(), LDAP_OPT_PROTOCOL_VERSION, &version);
  ldap_set_option(ld.get(), LDAP_OPT_REFERRALS, query.chaseReferrals ? LDAP_OPT_ON : LDAP_OPT_OFF);
  // Options are set before ldap_connect, so the query's whole time limit also bounds connection
  // setup.
  timeval network = TimevalOf(query.timeLimit);
  ldap_set_option(ld.get(), LDAP_OPT_NETWORK_TIMEOUT, &network);
  error = ldap_connect(ld.get());
  if (error != LDAP_SUCCESS) return nullptr;
  Sockbuf* socket = nullptr;
  // The cap is 16 << 20 = 16,777,216 bytes per incoming message. It is set only when the socket
  // buffer can be obtained after connecting.
  if (ldap_get_option(ld.get(), LDAP_OPT_SOCKBUF, &socket) == LDAP_OPT_SUCCESS && socket) {
    ber_len_t limit = kMaxIncomingMessage;
    ber_sockbuf_ctrl(socket, LBER_SB_OPT_SET_MAX_INCOMING, &limit);
  }
  return ld;
}

// One page of the search. `cookie` carries the server's position from page to page; it is
// empty after the last page.
class TPagedSearch {
 public:
  // The deadline is fixed here, so the time limit covers all pages together, not each page. The
  // references must outlive the object.
  TPagedSearch(LDAP* ld, const TLdapQuery& query, const std::string& base,
               const std::function<void(std::string_view)>& onEntry)
      : ld_(ld), query_(query), base_(base), onEntry_(onEntry) {
    deadline_ = std::chrono::steady_clock::now() + query.timeLimit;
  }

  // The first page always runs. Further pages run only while the server returns a cookie and fewer
  // than sizeLimit entries have arrived.
  int Run() {
    do {
      int error = Page();
      if (error != LDAP_SUCCESS) return error;
    } while (!cookie_.empty() && count_ < query_.sizeLimit);
    return LDAP_SUCCESS;
  }

 private:
  int Page() {
    // Points into cookie_'s buffer. This stays valid because cookie_ is cleared only after the
    // request has been issued.
    berval cookie{static_cast<ber_len_t>(cookie_.size()), cookie_.data()};
    LDAPControl* page = nullptr;
    int error = ldap_create_page_control(ld_, query_.pageSize, cookie_.empty() ? nullptr : &cookie,
                                         0, &page);
    if (error != LDAP_SUCCESS) return error;
    LDAPControl* controls[] = {page, nullptr};
    char* attributes[] = {const_cast<char*>(query_.attribute.c_str()), nullptr};
    timeval serverLimit = TimevalOf(query_.timeLimit);
    int messageId = 0;
    error =
        ldap_search_ext(ld_, base_.c_str(), LDAP_SCOPE_SUBTREE, query_.filter.c_str(), attributes,
                        0, controls, nullptr, &serverLimit, query_.sizeLimit - count_, &messageId);
    // The page control is freed once the request has been issued, whether issuing succeeded or
    // not.
    ldap_control_free(page);
    if (error != LDAP_SUCCESS) return error;
    // Cleared before the results arrive. If the final result carries no usable page control, the
    // cookie stays empty and Run stops.
    cookie_.clear();
    while (true) {
      // The remaining time is recomputed for each message against the shared deadline.
      timeval left = TimevalOf(deadline_ - std::chrono::steady_clock::now());
      LDAPMessage* raw = nullptr;
      int kind = ldap_result(ld_, messageId, LDAP_MSG_ONE, &left, &raw);
      TMessage message(raw);
      // A zero return means the wait timed out. The pending operation is abandoned and reported as
      // a timeout.
      if (kind == 0) {
        ldap_abandon_ext(ld_, messageId, nullptr, nullptr);
        return LDAP_TIMEOUT;
      }
      if (kind < 0) return LastError(ld_);
      // Search references and other message kinds are dropped, and the loop keeps waiting.
      if (kind == LDAP_RES_SEARCH_ENTRY) {
        Entry(message.get());
        if (count_ >= query_.sizeLimit) {
          // The client's limit is reached: the rest of the search is not wanted.
          ldap_abandon_ext(ld_, messageId, nullptr, nullptr);
          return LDAP_SUCCESS;
        }
      } else if (kind == LDAP_RES_SEARCH_RESULT) {
        return Result(message.get());
      }
    }
  }

  // Every entry is counted, including one without the attribute, which is reported as an empty
  // value. Only the first value is passed on.
  void Entry(LDAPMessage* entry) {
    ++count_;
    berval** values = ldap_get_values_len(ld_, entry, query_.attribute.c_str());
    if (values == nullptr || values[0] == nullptr) {
      onEntry_({});
    } else {
      onEntry_(std::string_view(values[0]->bv_val, values[0]->bv_len));
    }
    // The values are freed after the callback, so the view given to onEntry is valid only during
    // that call.
    if (values != nullptr) ldap_value_free_len(values);
  }

  int Result(LDAPMessage* result) {
    int code = LDAP_SUCCESS;
    LDAPControl** rawControls = nullptr;
    // The last argument is 0 because TMessage frees the message itself. The returned controls are
    // owned by `controls`.
    int error = ldap_parse_result(ld_, result, &code, nullptr, nullptr, nullptr, &rawControls, 0);
    std::unique_ptr<LDAPControl*, TControlsFree> controls(rawControls);
    if (error != LDAP_SUCCESS) return error;
    // The server's own size limit ends the search as the client's does: with what was found.
    if (code == LDAP_SIZELIMIT_EXCEEDED) return LDAP_SUCCESS;
    if (code != LDAP_SUCCESS) return code;
    LDAPControl* response = ldap_control_find(LDAP_CONTROL_PAGEDRESULTS, controls.get(), nullptr);
    if (response == nullptr) return LDAP_SUCCESS;  // a server without paging sends all at once
    ber_int_t estimate = 0;
    berval next{0, nullptr};
    // If the page response cannot be parsed, the cookie stays empty and the search ends with what
    // was found.
    if (ldap_parse_pageresponse_control(ld_, response, &estimate, &next) != LDAP_SUCCESS) {
      return LDAP_SUCCESS;
    }
    // An empty cookie from the server marks the last page. The library's copy is freed after it is
    // copied.
    cookie_.assign(next.bv_val == nullptr ? "" : next.bv_val, next.bv_len);
    if (next.bv_val != nullptr) ber_memfree(next.bv_val);
    return LDAP_SUCCESS;
  }

  LDAP* ld_;
  const TLdapQuery& query_;
  const std::string& base_;
  const std::function<void(std::string_view)>& onEntry_;
  std::chrono::steady_clock::time_point deadline_;
  std::string cookie_;
  int count_ = 0;
};

}  // namespace

std::shared_ptr<TDirectoryServerBackend> SystemDirectoryServerBackend() {
  return std::make_shared<TSystemDirectoryServer>();
}

// The local route is asked only when the lab route returns no server.
std::string LocateDirectoryServer(const std::string& dnsDomain) {
  std::shared_ptr<const TBackendTable> table = CurrentBackends();
  std::string server = table->lab.directory->ServerFor(dnsDomain);
  if (server.empty()) server = table->local.directory->ServerFor(dnsDomain);
  return server;
}

std::uint32_t LdapSearch(const TLdapQuery& query,
                         const std::function<void(std::string_view value)>& onEntry) {
  TLdapPath path;
  if (std::uint32_t result = ParseLdapPath(query.path, path); result != 0) return result;
  std::string server = path.server.empty() ? LocateDirectoryServer(path.dnsDomain) : path.server;
  if (server.empty()) return ads_result::kNoSuchDomain;
  // Checked before connecting, so a zero or negative limit returns 0 without network traffic or
  // callbacks.
  if (query.sizeLimit <= 0) return 0;
  int error = LDAP_SUCCESS;
  TConnection ld = Connect(server, query, error);
  if (!ld) return DirectoryResultOfLdap(error);
  TPagedSearch search(ld.get(), query, path.baseDn, onEntry);
  return DirectoryResultOfLdap(search.Run());
}

}  // namespace quenlar

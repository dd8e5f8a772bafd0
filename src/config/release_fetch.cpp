// The website's latest-release record, fetched with libcurl.
#include <curl/curl.h>

#include <memory>

#include "config/release_notes.h"
#include "util/text.h"

namespace qorvel::config {

namespace {

constexpr size_t kMaxBody = 1 << 20;  // a release record is a few hundred bytes

struct EasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

size_t collect(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  size_t n = size * count;
  // Returning fewer bytes than were handed in makes libcurl fail the transfer, so http_get gives
  // back nothing rather than a cut-off body.
  if (body->size() + n > kMaxBody) return 0;  // aborts the transfer
  body->append(data, n);
  return n;
}

std::optional<std::string> http_get(const std::string& url, double timeout_seconds) {
  std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
  if (!curl) return std::nullopt;
  std::string user_agent = "User-Agent: Qorvel/" + current_version();
  // libcurl keeps only the pointer to this list, so it must live until curl_easy_perform returns.
  std::unique_ptr<curl_slist, ListFree> headers(curl_slist_append(nullptr, user_agent.c_str()));
  // 4.0 becomes 4000 ms. Zero or less becomes 1 ms, because a total time-out of 0 means no limit
  // to libcurl.
  long timeout_ms = timeout_seconds > 0 ? static_cast<long>(timeout_seconds * 1000.0) : 1;
  std::string body;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeout_ms);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // runs on a worker thread
  // Makes a status of 400 or above fail the transfer, so that an error page is not taken for the
  // record.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 3L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  if (curl_easy_perform(c) != CURLE_OK) return std::nullopt;
  return body;
}

}  // namespace

std::optional<util::Json> fetch_latest_release(double timeout_seconds, const std::string& base_url) {
  std::string base = base_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  auto body = http_get(base + "/latest.json", timeout_seconds);
  if (!body) return std::nullopt;
  auto parsed = util::parse_json_limited(util::utf8_replace_invalid(*body));
  // A failed parse and JSON that is not an object, such as a list, end like a failed download.
  if (!parsed || !parsed->is_object()) return std::nullopt;
  util::Json& j = *parsed;
  auto it = j.find("version");
  // Tells whether "version" holds something: null, false, 0, "", [] and {} count as empty, while
  // the text "0" passes. Each type test guards the get behind it.
  bool filled = it != j.end() && !it->is_null() && !(it->is_boolean() && !it->get<bool>()) &&
                !(it->is_number() && it->get<double>() == 0.0) &&
                !(it->is_string() && it->get<std::string>().empty()) &&
                !((it->is_array() || it->is_object()) && it->empty());
  if (!filled) return std::nullopt;
  return parsed;
}

}  // namespace qorvel::config

#include "session.hpp"

namespace curl {
namespace {
// The read function of a session without an upload source: nothing to send.
std::size_t no_upload(char*, std::size_t, std::size_t, void*) { return 0; }

long flag(bool on) { return on ? 1L : 0L; }

// A session that follows redirects follows at most this many; one more fails
// the transfer, so a redirect loop ends instead of holding `perform` forever.
constexpr long max_redirects = 30;
}  // namespace

void session::global_initialize() {
    if (global_initialized) return;
    curl_global_init(CURL_GLOBAL_ALL);
    global_initialized = true;
}

session::session(std::shared_ptr<std::istream> source, std::shared_ptr<std::ostream> sink)
    : mSource(std::move(source)), mSink(std::move(sink)) {
    global_initialize();
    mHandle = curl_easy_init();
    // The runtime has worker threads: no signals for time-outs.
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_MAXREDIRS, max_redirects);
    if (mSource) {
        set(CURLOPT_READDATA, static_cast<void*>(mSource.get()));
        set(CURLOPT_READFUNCTION, &read_callback);
    } else {
        set(CURLOPT_READFUNCTION, &no_upload);
    }
    if (mSink) {
        set(CURLOPT_WRITEDATA, static_cast<void*>(mSink.get()));
        set(CURLOPT_WRITEFUNCTION, &write_callback);
    }
}

session::~session() { curl_easy_cleanup(mHandle); }

void session::set_url(std::string const& url) { set(CURLOPT_URL, url.c_str()); }
void session::allow_redirect(bool allow) { set(CURLOPT_FOLLOWLOCATION, flag(allow)); }
void session::set_tcp_keep_alive(bool keep) { set(CURLOPT_TCP_KEEPALIVE, flag(keep)); }
void session::set_http_post(bool post) { set(CURLOPT_POST, flag(post)); }

void session::set_http_post_fields(std::string const& fields) {
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(fields.size()));
    set(CURLOPT_COPYPOSTFIELDS, fields.data());
}

void session::set_proxy(std::string const& proxy) { set(CURLOPT_PROXY, proxy.c_str()); }
void session::use_ssl(ssl_level level) { set(CURLOPT_USE_SSL, static_cast<long>(level)); }
// 2 checks that the certificate names the host; 1 is no longer accepted.
void session::set_ssl_verify_host(bool verify) { set(CURLOPT_SSL_VERIFYHOST, verify ? 2L : 0L); }
void session::set_ssl_verify_peer(bool verify) { set(CURLOPT_SSL_VERIFYPEER, flag(verify)); }
void session::set_ssl_cert(std::string const& file) { set(CURLOPT_SSLCERT, file.c_str()); }
void session::set_ssl_key(std::string const& file) { set(CURLOPT_SSLKEY, file.c_str()); }
void session::set_ssl_passwd(std::string const& password) { set(CURLOPT_KEYPASSWD, password.c_str()); }
void session::set_timeout(long seconds) { set(CURLOPT_TIMEOUT, seconds); }
void session::set_timeout_ms(long milliseconds) { set(CURLOPT_TIMEOUT_MS, milliseconds); }
void session::set_connect_timeout(long seconds) { set(CURLOPT_CONNECTTIMEOUT, seconds); }
void session::set_connect_timeout_ms(long milliseconds) { set(CURLOPT_CONNECTTIMEOUT_MS, milliseconds); }
void session::set_accept_timeout_ms(long milliseconds) { set(CURLOPT_ACCEPTTIMEOUT_MS, milliseconds); }
void session::set_low_speed_time(long seconds) { set(CURLOPT_LOW_SPEED_TIME, seconds); }
void session::set_low_speed_limit(long bytes_per_second) { set(CURLOPT_LOW_SPEED_LIMIT, bytes_per_second); }

bool session::perform() { return mHandle != nullptr && curl_easy_perform(mHandle) == CURLE_OK; }

// Waits for as much as was asked, so pipes and terminals upload in full;
// less than asked means the source has ended.
std::size_t session::read_callback(char* buffer, std::size_t size, std::size_t count, void* stream) {
    auto& in = *static_cast<std::istream*>(stream);
    if (in.bad()) return CURL_READFUNC_ABORT;
    in.read(buffer, static_cast<std::streamsize>(size * count));
    if (in.bad()) return CURL_READFUNC_ABORT;
    return static_cast<std::size_t>(in.gcount());
}

// A sink that fails makes the transfer fail: the body was not stored.
std::size_t session::write_callback(char* data, std::size_t size, std::size_t count, void* stream) {
    auto& out = *static_cast<std::ostream*>(stream);
    std::size_t const bytes = size * count;
    out.write(data, static_cast<std::streamsize>(bytes));
    return out ? bytes : 0;
}
}  // namespace curl

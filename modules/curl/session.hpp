#pragma once
// An HTTP session: one libcurl easy handle with the streams it reads the
// request body from and writes the response body to. The session shares
// ownership of both streams.
#include <curl/curl.h>

#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

namespace curl {
enum class ssl_level : long {
    none = CURLUSESSL_NONE,
    try_use = CURLUSESSL_TRY,
    control = CURLUSESSL_CONTROL,
    all = CURLUSESSL_ALL,
};

class session {
public:
    // Either stream may be empty: without a sink the body goes to standard
    // output; without a source nothing is uploaded (standard input is never read).
    session(std::shared_ptr<std::istream> source, std::shared_ptr<std::ostream> sink);
    ~session();
    session(session const&) = delete;
    session& operator=(session const&) = delete;

    void set_url(std::string const& url);
    void allow_redirect(bool allow);
    void set_tcp_keep_alive(bool keep);
    void set_http_post(bool post);
    // libcurl keeps its own copy of the bytes, NULs included.
    void set_http_post_fields(std::string const& fields);
    void set_proxy(std::string const& proxy);
    void use_ssl(ssl_level level);
    void set_ssl_verify_host(bool verify);
    void set_ssl_verify_peer(bool verify);
    void set_ssl_cert(std::string const& file);
    void set_ssl_key(std::string const& file);
    void set_ssl_passwd(std::string const& password);
    void set_timeout(long seconds);
    void set_timeout_ms(long milliseconds);
    void set_connect_timeout(long seconds);
    void set_connect_timeout_ms(long milliseconds);
    void set_accept_timeout_ms(long milliseconds);
    void set_low_speed_time(long seconds);
    void set_low_speed_limit(long bytes_per_second);
    // Whether the transfer succeeded, the body stored included.
    bool perform();

    static void global_initialize();
    static std::size_t read_callback(char* buffer, std::size_t size, std::size_t count, void* stream);
    static std::size_t write_callback(char* data, std::size_t size, std::size_t count, void* stream);

private:
    template <typename T>
    void set(CURLoption option, T value) {
        curl_easy_setopt(mHandle, option, value);
    }

    inline static bool global_initialized = false;
    CURL* mHandle;
    std::shared_ptr<std::istream> mSource;
    std::shared_ptr<std::ostream> mSink;
};
}  // namespace curl

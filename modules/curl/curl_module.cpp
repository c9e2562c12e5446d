// The curl module: HTTP sessions for scripts.
#include <memory>
#include <string>

#include "binding/argument_error.hpp"
#include "binding/module_entry.hpp"
#include "binding/module_root.hpp"
#include "binding/register.hpp"
#include "library/streams.hpp"
#include "session.hpp"
#include "value/any.hpp"
#include "value/domain.hpp"

namespace tni_root_namespace {
using session_ptr = std::shared_ptr<curl::session>;

// Shared by ext(), which hands it out as the members of session values, and by the registrations
// below, which fill it. It is defined ahead of them so that it already exists when their
// initializers run.
inline std::shared_ptr<tn::name_space> const session_members = std::make_shared<tn::name_space>();
}  // namespace tni_root_namespace

namespace tn_impl {
template <>
struct kind_traits<tni_root_namespace::session_ptr> : handle_traits<curl::session> {
    static constexpr char const* script_name = "tn::curl::session";
    static ext_ptr const& ext() { return tni_root_namespace::session_members; }
};
}  // namespace tn_impl

namespace tni_root_namespace {
using tn::callable;
using tn_impl::any;
using tn_impl::istream_ptr;
using tn_impl::ostream_ptr;
using tni_namespace_impl::tni_register;

// Either stream may be null, and the three makers below differ only in which one they leave out;
// the session's constructor picks its callbacks by testing each pointer.
any session_value(istream_ptr source, ostream_ptr sink) {
    return any::make<session_ptr>(std::make_shared<curl::session>(std::move(source), std::move(sink)));
}

any make_session_is(istream_ptr const& source) { return session_value(source, nullptr); }
any make_session_os(ostream_ptr const& sink) { return session_value(nullptr, sink); }
any make_session_ios(istream_ptr const& source, ostream_ptr const& sink) { return session_value(source, sink); }

// A script member for a session member function: the session comes first.
template <auto Member, typename... Args>
void setter(session_ptr const& s, Args... args) {
    ((*s).*Member)(args...);
}

// A member whose text reaches the library as a C string: one holding a NUL
// byte would be cut there, so it is refused.
template <auto Member>
void c_text_setter(session_ptr const& s, std::string const& value) {
    ((*s).*Member)(tn_impl::system_text(value, 2));
}

// Has its own wrapper because setter returns void and would drop the result. A failed transfer
// comes back as false, not as an exception.
bool perform(session_ptr const& s) { return s->perform(); }

template <typename F>
any native(F function) {
    return tn_impl::make_numeric_native(function, callable::types::normal);
}

// Args are spelled out at each call and become the parameter types of the script function, so they
// must convert to what Member takes. Passing `text` keeps a string a const reference instead of a
// by-value copy.
template <auto Member, typename... Args>
void add(char const* name) {
    tni_register(session_members, name, native(&setter<Member, Args...>));
}

template <auto Member>
void add_c_text(char const* name) {
    tni_register(session_members, name, native(&c_text_setter<Member>));
}

using text = std::string const&;

// These objects exist for their constructors, which register the name while the library's static
// data is initialized.
tni_register const register_is(tni_root_namespace_instance, "make_session_is", native(&make_session_is));
tni_register const register_os(tni_root_namespace_instance, "make_session_os", native(&make_session_os));
tni_register const register_ios(tni_root_namespace_instance, "make_session_ios", native(&make_session_ios));
// The lambda runs at once, so the namespace holds its four constants before it is registered as
// ssl_level. They have the curl::ssl_level type that use_ssl takes.
tni_register const register_levels(tni_root_namespace_instance, "ssl_level", [] {
    auto levels = std::make_shared<tn::name_space>();
    tni_register(levels, "none", any::make_constant<curl::ssl_level>(curl::ssl_level::none));
    tni_register(levels, "try_use", any::make_constant<curl::ssl_level>(curl::ssl_level::try_use));
    tni_register(levels, "control", any::make_constant<curl::ssl_level>(curl::ssl_level::control));
    tni_register(levels, "all", any::make_constant<curl::ssl_level>(curl::ssl_level::all));
    return tn::make_namespace(levels);
}());
// Fills the member namespace first, then publishes that same namespace as "session", so one
// registration serves both session values and lookups by name.
tni_register const register_session(tni_root_namespace_instance, "session", [] {
    using s = curl::session;
    add_c_text<&s::set_url>("set_url");
    add<&s::allow_redirect, bool>("allow_redirect");
    add<&s::set_tcp_keep_alive, bool>("set_tcp_keep_alive");
    add<&s::set_http_post, bool>("set_http_post");
    // Not add_c_text: the session passes the size along with the bytes, so a five-byte body with a
    // NUL in the middle is sent as five bytes.
    add<&s::set_http_post_fields, text>("set_http_post_fields");
    add_c_text<&s::set_proxy>("set_proxy");
    add<&s::use_ssl, curl::ssl_level>("use_ssl");
    add<&s::set_ssl_verify_host, bool>("set_ssl_verify_host");
    add<&s::set_ssl_verify_peer, bool>("set_ssl_verify_peer");
    add_c_text<&s::set_ssl_cert>("set_ssl_cert");
    add_c_text<&s::set_ssl_key>("set_ssl_key");
    add_c_text<&s::set_ssl_passwd>("set_ssl_passwd");
    // The seconds and milliseconds forms set one limit in libcurl and the later call wins:
    // set_timeout(10) followed by set_timeout_ms(500) leaves half a second.
    add<&s::set_timeout, long>("set_timeout");
    add<&s::set_timeout_ms, long>("set_timeout_ms");
    add<&s::set_connect_timeout, long>("set_connect_timeout");
    add<&s::set_connect_timeout_ms, long>("set_connect_timeout_ms");
    add<&s::set_accept_timeout_ms, long>("set_accept_timeout_ms");
    // The transmit time-out is the transfer's time-out under another name.
    add<&s::set_timeout, long>("set_transmit_timeout");
    add<&s::set_timeout_ms, long>("set_transmit_timeout_ms");
    // Works together with set_low_speed_limit: a time of 30 and a limit of 1000 end a transfer
    // that stays below 1000 bytes per second for 30 seconds.
    add<&s::set_low_speed_time, long>("set_low_speed_time");
    add<&s::set_low_speed_limit, long>("set_low_speed_limit");
    tni_register(session_members, "perform", native(&perform));
    return tn::make_namespace(session_members);
}());
}  // namespace tni_root_namespace

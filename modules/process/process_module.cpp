// The process module: starting programs from scripts, talking to them
// through pipes, waiting for them and stopping them.
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "binding/argument_error.hpp"
#include "binding/module_entry.hpp"
#include "binding/module_root.hpp"
#include "binding/register.hpp"
#include "instance/process_context.hpp"
#include "library/streams.hpp"
#include "orp/process.hpp"
#include "orp/startup.hpp"
#include "value/any.hpp"
#include "value/domain.hpp"
#include "value/type.hpp"

namespace tni_root_namespace {
using process_ptr = std::shared_ptr<orp::process>;

// Method tables of the two script types: the traits below hand them out through ext() and the
// registrations at the end fill them. They must stay defined above those tni_register objects,
// since static initialization follows that order.
inline std::shared_ptr<tn::name_space> const builder_type = std::make_shared<tn::name_space>();
inline std::shared_ptr<tn::name_space> const process_type = std::make_shared<tn::name_space>();
}  // namespace tni_root_namespace

namespace tn_impl {
template <>
struct kind_traits<orp::process_builder> : default_traits<orp::process_builder> {
    static constexpr char const* script_name = "process_builder";
    static ext_ptr const& ext() { return tni_root_namespace::builder_type; }
};

// Keyed on the shared pointer because process_value stores a process_ptr, the same ownership the
// stream values later join.
template <>
struct kind_traits<tni_root_namespace::process_ptr> : handle_traits<orp::process> {
    static constexpr char const* script_name = "process";
    static ext_ptr const& ext() { return tni_root_namespace::process_type; }
};
}  // namespace tn_impl

namespace tni_root_namespace {
using tn::callable;
using tn_impl::any;
using tni_namespace_impl::tni_register;

// Texts reach the child as C strings: one holding a NUL byte is refused,
// never cut. `position` is the argument's place in the script call.
std::vector<std::string> strings_of(tn_impl::array_type const& items, std::size_t position) {
    std::vector<std::string> strings;
    strings.reserve(items.size());
    // Each item carries the position of the whole array, since the script passed them as one
    // argument.
    for (any const& item : items) strings.push_back(tn_impl::system_text(item.const_val<std::string>(), position));
    return strings;
}

// Moving a process moves only its unique_ptr. The member_holder keeps its address, which its
// streams rely on because they point at buffers inside themselves.
any process_value(orp::process&& started) { return any::make<process_ptr>(std::make_shared<orp::process>(std::move(started))); }

any exec(std::string const& command, tn_impl::array_type const& arguments) {
    // The arguments are converted in a statement of their own, so they are checked before the
    // command, and a refused text is reported before any child exists.
    auto const list = strings_of(arguments, 2);
    return process_value(orp::process::exec(tn_impl::system_text(command, 1), list));
}

any new_builder() { return any::make<orp::process_builder>(); }

orp::process_builder& builder_of(any& self) { return self.val<orp::process_builder>(); }

any cmd(any& self, std::string const& name) {
    // The position is 2 because self takes place 1; in exec, which has no receiver, the command is
    // 1.
    builder_of(self).command(tn_impl::system_text(name, 2));
    return self;
}

any arg(any& self, tn_impl::array_type const& arguments) {
    auto& builder = builder_of(self);
    // The texts are checked even when the builder already has arguments and drops the new list
    // without an error.
    builder.arguments(strings_of(arguments, 2));
    return self;
}

any dir(any& self, std::string const& path) {
    // The path is only stored. A missing directory shows up in start, when chdir fails in the
    // child and its errno comes back as an exception.
    builder_of(self).startup.work_dir = tn_impl::system_text(path, 2);
    return self;
}

// The entry reaches the child as "key=value": an empty key would name no
// variable, and a key holding '=' another one.
any env(any& self, std::string const& key, std::string const& value) {
    if (key.empty()) tn_impl::throw_unusable_argument(2, "a non-empty environment name");
    if (tn_impl::system_text(key, 2).find('=') != std::string::npos)
        tn_impl::throw_unusable_argument(2, "an environment name without '='");
    // emplace keeps an entry that is already there: setting "A" to "1" and then to "2" leaves it
    // at "1".
    builder_of(self).startup.environment.emplace(key, tn_impl::system_text(value, 3));
    return self;
}

any merge_output(any& self, bool merge) {
    builder_of(self).startup.merge_output = merge;
    return self;
}

any start(orp::process_builder& builder) {
    orp_impl::process_info info;
    // The builder is only read, so it can start several children, each with its own pipes.
    orp_impl::create_process(builder.startup, info);
    // From here the member_holder owns the descriptors and the pid: its destructor closes the
    // pipes and hands a child not yet reaped to the reaper.
    return process_value(orp::process(info));
}

// The streams share ownership of the process, so they stay usable after the
// script has dropped its process value.
any in(process_ptr const& p) { return any::make<tn_impl::ostream_ptr>(p, &p->members->in_stream); }
any out(process_ptr const& p) { return any::make<tn_impl::istream_ptr>(p, &p->members->out_stream); }
// After merge_output(true) this stream has no pipe, its descriptor being -1, and the child's error
// text arrives through out.
any err(process_ptr const& p) { return any::make<tn_impl::istream_ptr>(p, &p->members->err_stream); }

// Ctrl+C ends the wait; the interpreter fires the interrupt before the next statement.
int wait(process_ptr const& p) {
    // The flag is read but not cleared, so the interrupt stays pending for the interpreter.
    // Passing a function makes wait_for poll, with sleeps of at most 200 ms, instead of blocking
    // in waitid. An exit status of 3 comes back as 3, a death by SIGKILL as 128 | 9 = 137, and an
    // interrupted wait as -1.
    return orp_impl::wait_for(*p->members, [] { return (tn::current_process->sigint_pending.load() & 1U) != 0; });
}

// Asking can also reap: a final state is stored as the exit code, which a later wait returns
// without a system call. A stopped child gives true, but the answer can turn false again once it
// is continued.
bool has_exited(process_ptr const& p) { return orp_impl::process_exited(*p->members); }

// This only sends the signal. The child stays in the process table until wait or has_exited sees
// its end, or the last owner drops it.
void kill(process_ptr const& p, bool force) { orp_impl::terminate_process(*p->members, force); }

template <typename F>
any native(F function) {
    return tn_impl::make_numeric_native(function, callable::types::normal);
}

tni_register const register_exec(tni_root_namespace_instance, "exec", native(&exec));
tni_register const register_builder(tni_root_namespace_instance, "builder",
                                    any::make_constant<tn::type_t>(&new_builder,
                                                                   std::type_index(typeid(orp::process_builder)),
                                                                   builder_type));
tni_register const register_cmd(builder_type, "cmd", native(&cmd));
tni_register const register_arg(builder_type, "arg", native(&arg));
tni_register const register_dir(builder_type, "dir", native(&dir));
tni_register const register_env(builder_type, "env", native(&env));
tni_register const register_merge_output(builder_type, "merge_output", native(&merge_output));
tni_register const register_start(builder_type, "start", native(&start));
// Scripts get a process only from exec or start, so its table is registered as a plain namespace,
// while builder is a type constant with a constructor function.
tni_register const register_process_type(tni_root_namespace_instance, "process_type", tn::make_namespace(process_type));
tni_register const register_in(process_type, "in", native(&in));
tni_register const register_out(process_type, "out", native(&out));
tni_register const register_err(process_type, "err", native(&err));
tni_register const register_wait(process_type, "wait", native(&wait));
tni_register const register_has_exited(process_type, "has_exited", native(&has_exited));
tni_register const register_kill(process_type, "kill", native(&kill));
}  // namespace tni_root_namespace

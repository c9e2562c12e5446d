/*
 * Turns a start request into ready-made vectors and then runs the first candidate path that works.
 * prepare_exec does all the allocating and must come before the fork; orp_execvpe then only stores
 * a pointer and calls execve until one call does not return. Both share the exec_plan, whose
 * pointers refer to its own strings and to the startup, so neither may change in between.
 */
#include "orp/program_search.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace orp_impl {
namespace {
// Longest directory plus name that still fits the search's path buffer.
constexpr std::size_t max_joined = 1022;

void add_candidates(std::string const& name, std::vector<std::string>& candidates) {
    if (name.find('/') != std::string::npos) {
        candidates.push_back(name);
        return;
    }
    char const* path = std::getenv("PATH");
    std::string const dirs = path != nullptr ? path : ":/bin:/usr/bin";
    std::size_t start = 0;
    for (;;) {
        // A PATH of "/a::/b" and the name "x" give "/a/x", "./x" and "/b/x".
        std::size_t const end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (dir.empty()) dir = ".";
        if (dir.size() + name.size() >= max_joined) {
            candidates.emplace_back();  // skipped as too long
        } else {
            if (dir.back() != '/') dir += '/';
            candidates.push_back(dir + name);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
}

// Errors that concern a single candidate let the search move on. Others, such as E2BIG, end it
// with errno as it stands.
bool search_goes_on(int error) {
    switch (error) {
    case ENOENT:
    case ENODEV:
    case ENOTDIR:
    case ETIMEDOUT:
    case ELOOP:
    case ESTALE:
    case EACCES:
        return true;
    default:
        return false;
    }
}
}  // namespace

void prepare_exec(process_startup const& startup, exec_plan& plan) {
    for (auto const& entry : startup.command_line) plan.argv.push_back(const_cast<char*>(entry.c_str()));
    plan.argv.push_back(nullptr);

    static char shell[] = "/bin/sh";
    plan.shell_argv.push_back(shell);
    plan.shell_argv.push_back(nullptr);  // the script's path, set per attempt
    // The size counts the name and the closing null, so above 2 means real arguments. From {"x",
    // "a", "b", null} this copies "a" and "b".
    if (plan.argv.size() > 2) plan.shell_argv.insert(plan.shell_argv.end(), plan.argv.begin() + 1, plan.argv.end() - 1);
    plan.shell_argv.push_back(nullptr);

    for (auto const& [key, value] : startup.environment) plan.env_strings.push_back(key + "=" + value);
    // This needs a second loop: while env_strings still grows, its strings may move and leave
    // earlier pointers dangling.
    for (auto& entry : plan.env_strings) plan.envp.push_back(entry.data());
    plan.envp.push_back(nullptr);

    // An empty command line or program name finds nothing.
    if (!startup.command_line.empty() && !startup.command_line[0].empty())
        add_candidates(startup.command_line[0], plan.candidates);
}

void orp_execvpe(exec_plan& plan) {
    bool denied = false;
    // This value stands when there are no candidates, so an empty program name reports a missing
    // file.
    errno = ENOENT;
    for (auto& candidate : plan.candidates) {
        if (candidate.empty()) {
            errno = ENAMETOOLONG;
            continue;
        }
        execve(candidate.c_str(), plan.argv.data(), plan.envp.data());
        if (errno == ENOEXEC) {
            plan.shell_argv[1] = candidate.data();
            execve(plan.shell_argv[0], plan.shell_argv.data(), plan.envp.data());
        }
        if (errno == EACCES) denied = true;
        if (!search_goes_on(errno)) return;
    }
    // A later ENOENT would hide that a candidate was found but refused, so EACCES wins once the
    // whole list has been tried.
    if (denied) errno = EACCES;
}
}  // namespace orp_impl

#pragma once
// The breakpoint store: line breakpoints, breakpoints on function values and
// pending breakpoints on function names, listed newest first. Ids start at 1,
// one counter serves every kind, and an id is never given twice.
#include <cstddef>
#include <forward_list>
#include <string>
#include <utility>

#include "breakpoint_target.hpp"
#include "value/any.hpp"
#include "value/phmap.hpp"

class breakpoint_recorder {
public:
    std::size_t add_line(unsigned long line);
    // A second breakpoint on a name already known gets its own entry, but
    // only the first binds to the function.
    std::size_t add_pending(std::string const& name);
    // The value must be a script function or a method bound to one; sets its
    // breakpoint flag.
    std::size_t add_function(tn_impl::any value);
    bool has_line(unsigned long line) const;
    // Whether any breakpoint is set on a line: the step hook's fast exit.
    bool has_any_line() const noexcept { return mLineCount != 0; }
    void list() const;
    void remove(std::size_t id);
    // A global function named `name` is being defined: a breakpoint on the
    // name marks it, and a pending one takes it as its target.
    void resolve_function(std::string const& name, tn_impl::any const& value);
    // Resolved names become pending again; everything else stays.
    void reset();

private:
    struct entry {
        std::size_t id;
        breakpoint_target target;
        // For a function value: the line of its definition, taken when the
        // entry got the value, since the run's statements do not outlive it.
        std::size_t line = 0;
    };
    struct name_state {
        std::size_t id;
        bool pending;
    };

    entry* find(std::size_t id);

    static std::size_t m_id;
    std::forward_list<entry> mEntries;
    // Entries on a line; their kind never changes.
    std::size_t mLineCount = 0;
    phmap::flat_hash_map<std::string, name_state> mNames;
};

extern breakpoint_recorder breakpoints;

// Clears the stepping state and resets the breakpoints; after every run and
// after an interrupt at the top-level prompt.
void reset_status();

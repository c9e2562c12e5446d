/*
 * Copies the members of the library namespaces and the output precision, and later puts them back,
 * so that a script's changes to them can be undone. Saving has to come first and happen once,
 * because it appends to the list; restoring leaves the copies in place and can be repeated.
 */
#include "library_snapshot.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "instance/process_context.hpp"
#include "library/library_ext.hpp"
#include "value/domain.hpp"
#include "value/ext.hpp"

namespace tn_dbg {
namespace {
using tn_impl::ext_ptr;

struct saved_namespace {
    // A plain pointer that does not own the namespace, which therefore has to live as long as the
    // saved copies are used.
    tn::name_space* space;
    // Names with their values, in slot order.
    std::vector<std::pair<std::string, tn_impl::any>> members;
};

std::vector<saved_namespace> saved;
int saved_precision = 0;

// Saving works from this list alone, so a namespace left out of it keeps whatever a script changed
// there.
std::vector<ext_ptr const*> library_namespaces() {
    using namespace tn_impl;
    return {&number_ext,        &char_ext,          &string_ext,   &array_ext,      &list_ext,     &hash_map_ext,
            &hash_set_ext,      &pair_ext,          &context_ext,  &istream_ext,    &ostream_ext,  &charbuff_ext,
            &array_iterator_ext, &list_iterator_ext, &fiber_ext,   &time_ext,       &except_ext,   &path_info_ext,
            &member_visitor_ext, &math_ext,         &math_const_ext, &runtime_ext,  &iostream_ext, &seekdir_ext,
            &openmode_ext,      &system_ext,        &console_ext,  &file_ext,       &path_ext,     &path_type_ext};
}
}  // namespace

void save_library_state() {
    saved_precision = tn::current_process->output_precision;
    for (ext_ptr const* space : library_namespaces()) {
        saved.push_back(saved_namespace{space->get(), (*space)->get_domain().entries()});
    }
}

void restore_library_state() {
    tn::current_process->output_precision = saved_precision;
    for (saved_namespace const& copy : saved) {
        tn::domain_type& storage = copy.space->get_domain();
        // Clearing first drops names added since the save; the saved ones then go back in their
        // slot order.
        storage.clear();
        for (auto const& [name, value] : copy.members) storage.add_var(name, value);
    }
}
}  // namespace tn_dbg

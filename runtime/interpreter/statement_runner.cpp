#include "interpreter/statement_runner.hpp"

#include "value/error.hpp"

namespace tn {
void rethrow_located(statement_base const& statement) {
    try {
        throw;
    } catch (exception const&) {
        throw;
    } catch (std::exception const& error) {
        if (!statement.has_context()) throw;
        throw exception(statement.get_line_num(), statement.get_file_path(), statement.get_raw_code(), error.what());
    }
}
}  // namespace tn

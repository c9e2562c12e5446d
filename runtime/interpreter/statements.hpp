#pragma once
// Every statement kind, for the grammar methods that build them.
#include "interpreter/statement_base.hpp"
#include "interpreter/statement_block.hpp"
#include "interpreter/statement_branch.hpp"
#include "interpreter/statement_exception.hpp"
#include "interpreter/statement_expression.hpp"
#include "interpreter/statement_jump.hpp"
#include "interpreter/statement_loop.hpp"

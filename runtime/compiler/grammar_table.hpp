#pragma once
// The statement grammar: the rules every new context's compiler registers,
// each a token pattern with a new grammar method.
namespace tn {
class translator_type;

// Registers the rules in their fixed order.
void register_grammar(translator_type& translator);
}  // namespace tn

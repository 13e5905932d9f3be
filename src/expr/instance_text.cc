/*
 * Evaluates a field or def text for one instance, trying its compiled tree first and then the
 * symbols or raw text.
 */
#include "expr/instance_text.h"

#include "expr/evaluate.h"
#include "expr/field_memo.h"
#include "expr/field_text.h"
#include "expr/instance_layout.h"

bool evaluate_instance_text(const SharedStr& text, std::shared_ptr<const FieldText>& cache,
                            const Defn* def, uint64_t dot, uint64_t base, uint64_t& out) {
    // Buffer pointers are compared, not characters.
    if (!cache || cache->source.c_str() != text.c_str())
        cache = std::make_shared<const FieldText>(read_field_text(text));
    const FieldText& t = *cache;
    FieldMemoScope memo;
    LayoutScope layouts;
    if (!t.compiled.empty()) {
        bool parse;
        if (t.compiled.evaluate(out, &dot, def, base, parse)) return true;
        // Final unless parse is set, which sends the text on to the paths below.
        if (!parse) return false;
    }
    if (!t.usable) return evaluate_text(text.c_str(), false, out, &dot, def, base);
    return evaluate_symbols(t.symbols, out, &dot, def, base);
}

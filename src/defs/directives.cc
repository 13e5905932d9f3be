/*
 * Keeps the defined names and the stack of open conditionals. Names in the fixed table live as
 * bits, others in a list that may hold duplicates. A counter of branches not taken follows each
 * push, pop and inversion, so asking whether lines are wanted needs no walk of the stack.
 */
#include "defs/directives.h"

#include <algorithm>
#include <bit>

namespace {

constexpr std::string_view predefined_names[] = {"UNIX", "LINUX", "ZV64", "BE", "LE"};

int predefined_index(std::string_view name) {
    for (int i = 0; i < 5; ++i)
        if (predefined_names[i] == name) return i;
    return -1;
}

} // namespace

void DirectiveState::define(std::string_view name) {
    int i = predefined_index(name);
    if (i >= 0)
        predefined_ |= 1u << i;
    else
        defined_.emplace_back(name);
}

void DirectiveState::undefine(std::string_view name) {
    int i = predefined_index(name);
    if (i >= 0) {
        predefined_ &= ~(1u << i);
        return;
    }
    // The newest entry is the first in the list's order.
    for (auto it = defined_.rbegin(); it != defined_.rend(); ++it) {
        if (*it == name) {
            // base() points one past the element a reverse iterator refers to, so the iterator is
            // advanced first. Only this entry goes; an older duplicate keeps the name defined.
            defined_.erase(std::next(it).base());
            return;
        }
    }
}

bool DirectiveState::is_defined(std::string_view name) const {
    int i = predefined_index(name);
    if (i >= 0) return (predefined_ >> i) & 1;
    return std::find(defined_.begin(), defined_.end(), name) != defined_.end();
}

void DirectiveState::define_predefined() {
    predefined_ |= 0x7; // UNIX, LINUX, ZV64
    // Bit positions follow predefined_names: BE is index 3, so 0x8, and LE is index 4, so 0x10.
    predefined_ |= std::endian::native == std::endian::big ? 0x8 : 0x10;
}

void DirectiveState::push(bool taking) {
    conditions_.push_back(Condition{uint8_t(taking ? 1 : 0), 0});
    if (!taking) ++not_taking_;
}

bool DirectiveState::pop() {
    if (conditions_.empty()) return false;
    if (!conditions_.back().taking) --not_taking_;
    conditions_.pop_back();
    return true;
}

// A conditional must be open, since back() on an empty vector is undefined.
void DirectiveState::invert_top() {
    Condition& c = conditions_.back();
    if (c.taking) {
        c.taking = 0;
        ++not_taking_;
    } else {
        c.taking = 1;
        --not_taking_;
    }
}

/*
 * Works out where the fields of an instance lie when the layout depends on data in memory.
 * instance_layout answers fixed defs directly; for others it runs a Walker through def.steps in
 * order, evaluating the address, presence, length, count and while texts as it reaches them. Those
 * texts may name fields already placed, which field_place finds through the in_progress stack.
 * Element walks lay out nested instances by calling instance_layout again. A LayoutScope lets the
 * nested calls share remembered layouts and one element budget.
 */
#include "expr/instance_layout.h"

#include <algorithm>
#include <unordered_map>

#include "defs/messages.h"
#include "defs/model.h"
#include "defs/parser.h"
#include "expr/eval_parts.h"
#include "expr/evaluate.h"
#include "expr/field_memo.h"
#include "expr/instance_text.h"

namespace {

constexpr const char msg_text_failed[] = "a layout text can't be evaluated";
constexpr const char msg_overflow[] = "the layout passes the end of the address space";
constexpr const char msg_budget[] = "too many elements to lay out";
constexpr const char msg_walk_cap[] = "more than 65536 elements";
constexpr const char msg_nested[] = "instances nested too deeply";
constexpr const char note_size_0[] = "a record of size 0 ends the elements";
constexpr const char note_cut[] = "??? the next element can't be laid out";
// Layouts a scope remembers at most; past that it starts afresh.
constexpr std::size_t remembered_max = 4096;

// The layout scope open now, if any: remembered layouts and the budget.
struct LayoutKey {
    const Defn* def;
    uint64_t address;
    bool operator==(const LayoutKey&) const = default;
};
struct LayoutKeyHash {
    std::size_t operator()(const LayoutKey& k) const {
        return std::hash<uint64_t>()(k.address * 0x9E3779B97F4A7C15u ^
                                     reinterpret_cast<uintptr_t>(k.def));
    }
};
// `depth` counts the open LayoutScopes, `spent` the elements charged against element_layouts_max,
// and `done` holds finished layouts by def and address.
struct ScopeState {
    int depth = 0;
    uint64_t spent = 0;
    std::unordered_map<LayoutKey, std::shared_ptr<const InstanceLayout>, LayoutKeyHash> done;
};
ScopeState scope;

// Layouts being made now, innermost last: texts see their placed fields.
struct InProgress {
    const InstanceLayout* layout;
    // Fields with a lower index than this have their places; the one at this index is being worked
    // on.
    std::size_t placed;
};
std::vector<InProgress> in_progress;

uint64_t align_up(uint64_t offset, uint64_t a) {
    // Division rather than a mask, so `a` need not be a power of two: 13 with a = 8 gives 16, with
    // a = 6 gives 18. 0 and 1 leave the offset alone.
    return a <= 1 ? offset : (offset + a - 1) / a * a;
}

bool add_checked(uint64_t a, uint64_t b, uint64_t& out) {
    return !__builtin_add_overflow(a, b, &out);
}

// Why a layout text fails: the evaluator's first message without its
// prefix, or the general one.
std::string text_failure(const SharedStr& t, const Defn* def, uint64_t dot, uint64_t base) {
    FieldMemoScope memo;
    Parser p{std::string_view(t.c_str())};
    p.advance();
    uint64_t v;
    if (evaluate(p, v, &dot, def, base) && p.expect_end()) return msg_text_failed;
    std::string why = p.messages();
    if (why.rfind(msg_error, 0) == 0) why.erase(0, sizeof msg_error - 1);
    // Messages are separated by two spaces. With no separator find gives npos and min keeps the
    // whole string.
    why.resize(std::min(why.size(), why.find("  ")));
    return why.empty() ? msg_text_failed : why;
}

// Walks one def's steps once and fills the layout it was given. `off_` is where the next member
// goes, relative to the instance, and `size_` the farthest end of a struct or union closed so far.
// A field that fails takes every later field with it, because their offsets may depend on it.
class Walker {
  public:
    Walker(const Defn& def, InstanceLayout& out) : def_(def), out_(out) {}

    void run() {
        for (const Field* f : def_.fields) out_.fields.push_back(f);
        // Both lists have their full length before the walk: fail() marks entries to the end, and
        // references to a place stay valid while texts and nested layouts are evaluated.
        out_.places.resize(out_.fields.size());
        if (!def_.order_text.empty()) {
            uint64_t v;
            if (!text(def_.order_text, def_.order_read, out_.address, v)) {
                fail(0, text_why_.c_str());
                return;
            }
            // `order_big` is the order that a non-zero value means: when it is false, non-zero
            // gives little and zero gives big.
            out_.order = (v != 0) == def_.order_big ? ByteOrder::big : ByteOrder::little;
        }
        std::size_t index = 0;
        for (const LayoutStep& s : def_.steps) {
            if (!step(s, index)) return;
        }
        out_.size = size_;
    }

  private:
    struct Frame {
        bool is_union;
        uint64_t start, end;
    };
    const Defn& def_;
    InstanceLayout& out_;
    std::vector<Frame> frames_;
    uint64_t off_ = 0, size_ = 0;
    // Set by an element walk whose end is unknown (a cap, or an element that
    // failed): the fields after it can't be placed.
    bool stop_after_ = false;
    std::string cut_why_; // why a walk that kept its first elements stopped
    // The messages of a failed text and of a failed nested layout, kept
    // while the walk uses them.
    std::string nested_why_, text_why_;

    // An element walk that failed after some elements keeps them.
    const char* cut(FieldPlace& p, const char* why) {
        // With no element kept the field itself fails; otherwise it stays usable and place() fails
        // the fields after it.
        if (p.starts.empty()) return why;
        p.count = p.starts.size();
        p.note = note_cut;
        stop_after_ = true;
        cut_why_ = why;
        return nullptr;
    }

    bool text(const SharedStr& t, std::shared_ptr<const FieldText>& cache, uint64_t dot,
              uint64_t& v) {
        if (evaluate_instance_text(t, cache, &def_, dot, out_.address, v)) return true;
        text_why_ = text_failure(t, &def_, dot, out_.address);
        return false;
    }

    void begin_member() {
        // Each union member starts at the union's start, whatever the previous one used.
        if (!frames_.empty() && frames_.back().is_union) off_ = frames_.back().start;
    }
    void end_member() {
        if (!frames_.empty()) frames_.back().end = std::max(frames_.back().end, off_);
    }

    // Stops the walk at field `index`: it and every later field fail.
    void fail(std::size_t index, const char* why) {
        for (std::size_t i = index; i < out_.places.size(); ++i) out_.places[i].failed = true;
        // The first reason stays; the size covers what was laid out up to here.
        if (out_.message.empty()) out_.message = why;
        out_.size = std::max(size_, off_);
    }

    bool step(const LayoutStep& s, std::size_t& index) {
        switch (s.kind) {
        case LayoutStep::open_struct:
        case LayoutStep::open_union:
            begin_member();
            off_ = align_up(off_, s.value);
            frames_.push_back({s.kind == LayoutStep::open_union, off_, off_});
            return true;
        case LayoutStep::close: {
            // The tail is padded: an end of 13 with alignment 8 closes at 16. The frame is popped
            // before end_member() so that the end counts in the enclosing frame.
            uint64_t end = align_up(frames_.back().end, s.value);
            frames_.pop_back();
            off_ = end;
            size_ = std::max(size_, end);
            end_member();
            return true;
        }
        case LayoutStep::at_absolute:
            begin_member();
            off_ = s.value;
            end_member();
            return true;
        case LayoutStep::at_relative:
            begin_member();
            off_ += s.value;
            end_member();
            return true;
        case LayoutStep::align:
            begin_member();
            off_ = align_up(off_, s.value);
            end_member();
            return true;
        case LayoutStep::place:
            begin_member();
            off_ = align_up(off_, s.value);
            // The offset already in the field replaces the running one, alignment included.
            if (s.at_symbol) off_ = s.field->offset;
            if (!place(*s.field, index)) return false;
            // `index` counts place steps alone, so these must come in the order of def.fields.
            ++index;
            end_member();
            return true;
        }
        return true;
    }

    bool place(const Field& f, std::size_t index) {
        FieldPlace& p = out_.places[index];
        p.order = is_number_type(f.type) ? out_.order : ByteOrder::as_field;
        const FieldLayout* l = f.layout.get();
        // Set before the texts below run: they can name earlier fields but not this one.
        in_progress.back().placed = index;
        uint64_t at;
        if (!add_checked(out_.address, off_, at)) return fail(index, msg_overflow), false;
        if (l && !l->addr_text.empty() && !text(l->addr_text, l->addr_read, out_.address, at))
            return fail(index, text_why_.c_str()), false;
        p.address = at;
        p.count = f.count;
        p.element_size = f.element_size;
        if (l && !l->if_text.empty()) {
            uint64_t v;
            if (!text(l->if_text, l->if_read, at, v)) return fail(index, text_why_.c_str()), false;
            // An absent field takes no room, though the alignment before it has been applied.
            if (v == 0) {
                p.present = false;
                p.count = 0;
                p.extent = 0;
                return true;
            }
        }
        const char* why = extent(f, p);
        if (why) return fail(index, why), false;
        // A field with its own address text leaves off_ alone: the next field follows the one
        // before it.
        if (l && !l->addr_text.empty()) return true;
        uint64_t end;
        if (!add_checked(off_, p.extent, end) || !add_checked(out_.address, end, at))
            return fail(index, msg_overflow), false;
        off_ = end;
        // This field keeps its elements, but where it ends is unknown, so the failure starts at
        // the next one. A record buffer is exempt from the cap because its extent is known.
        if (stop_after_ || (p.more && !(l && l->records))) {
            fail(index + 1, p.more ? msg_walk_cap : cut_why_.c_str());
            return false;
        }
        return true;
    }

    // Counts, lengths and element walks; null or why the walk stops.
    const char* extent(const Field& f, FieldPlace& p) {
        const FieldLayout* l = f.layout.get();
        const uint64_t at = p.address;
        // The same text gives the whole buffer's length when there are records, and one element's
        // size otherwise.
        if (l && !l->length_text.empty()) {
            uint64_t v;
            if (!text(l->length_text, l->length_read, at, v)) return text_why_.c_str();
            if (l->records)
                p.extent = v;
            else
                p.element_size = v;
        } else if (l && l->records) {
            p.extent = l->length;
        }
        if (l && l->records) return records(*l->records, p);
        if (l && !l->count_text.empty()) {
            if (!text(l->count_text, l->count_read, at, p.count)) return text_why_.c_str();
        }
        const bool varying = f.type == ft_def && f.def && f.def->size_varies;
        if (l && !l->while_text.empty()) return repeat(f, p, varying);
        if (!varying) {
            if (__builtin_mul_overflow(p.count, p.element_size, &p.extent)) return msg_overflow;
            return nullptr;
        }
        return walk_counted(*f.def, p);
    }

    // The size of the instance of `d` at `a`; null, or why it can't be laid
    // out. `capped` is set when its own walk was capped: its end is unknown.
    const char* instance_size(const Defn& d, uint64_t a, uint64_t& size, bool& capped) {
        capped = false;
        // Elements of fixed size are charged too, not just those that need a nested layout.
        if (++scope.spent > element_layouts_max) return msg_budget;
        if (!d.size_varies) {
            size = d.size;
            return nullptr;
        }
        auto nested = instance_layout(d, a);
        // A capped walk is recognised by its message, so fail() must be given msg_walk_cap itself.
        // Its size covers the elements that were laid out, and the caller stops after it.
        capped = nested->message == msg_walk_cap;
        if (!nested->message.empty() && !capped) {
            // The nested layout may not outlive this call.
            nested_why_ = nested->message;
            return nested_why_.c_str();
        }
        size = nested->size;
        return nullptr;
    }

    const char* push_element(FieldPlace& p, uint64_t a, uint64_t size) {
        p.starts.push_back(a);
        p.sizes.push_back(size);
        if (!add_checked(p.extent, size, p.extent)) return msg_overflow;
        return nullptr;
    }

    const char* walk_counted(const Defn& d, FieldPlace& p) {
        p.extent = 0;
        p.element_size = 0;
        uint64_t a = p.address;
        for (uint64_t i = 0; i < p.count; ++i) {
            // Tested before the next element is laid out, so a count of exactly
            // walked_elements_max finishes without `more`.
            if (i == walked_elements_max) {
                p.more = stop_after_ = true;
                p.count = p.starts.size();
                return nullptr;
            }
            uint64_t size = 0;
            bool capped = false;
            if (const char* why = instance_size(d, a, size, capped)) return cut(p, why);
            if (const char* why = push_element(p, a, size)) return why;
            if (capped) {
                p.more = true;
                return nullptr;
            }
            if (!add_checked(a, size, a)) return msg_overflow;
        }
        return nullptr;
    }

    const char* repeat(const Field& f, FieldPlace& p, bool varying) {
        const FieldLayout& l = *f.layout;
        p.extent = 0;
        p.count = 0;
        uint64_t a = p.address;
        for (;;) {
            uint64_t go;
            // Asked at the address where the next element would begin, before it is laid out; 0 at
            // the first leaves the field empty.
            if (!text(l.while_text, l.while_read, a, go)) return cut(p, text_why_.c_str());
            if (go == 0) break;
            if (p.count == walked_elements_max) {
                p.more = stop_after_ = true;
                break;
            }
            uint64_t size = f.element_size;
            bool capped = false;
            if (varying) {
                if (const char* why = instance_size(*f.def, a, size, capped)) return cut(p, why);
            } else if (++scope.spent > element_layouts_max) {
                return cut(p, msg_budget);
            }
            // Without this the walk would test the same address again and again.
            if (size == 0 && !capped) {
                p.note = note_size_0;
                break;
            }
            if (const char* why = push_element(p, a, size)) return why;
            ++p.count;
            if (capped) {
                p.more = true;
                break;
            }
            if (!add_checked(a, size, a)) return msg_overflow;
        }
        // A finished walk of fixed-size elements drops its lists: element_address then multiplies
        // instead.
        if (!varying && !p.more && !stop_after_) {
            p.starts.clear();
            p.sizes.clear();
        }
        return nullptr;
    }

    // buf N D: records one after another while they begin inside the buffer.
    const char* records(const Defn& d, FieldPlace& p) {
        p.count = 0;
        p.element_size = 0;
        uint64_t rel = 0;
        // A record has only to begin inside: an extent of 10 and records of 4 give starts 0, 4 and
        // 8, the last reaching past the end.
        while (rel < p.extent) {
            if (p.count == walked_elements_max) {
                p.more = true;
                break;
            }
            uint64_t a, size = 0;
            bool capped = false;
            if (!add_checked(p.address, rel, a)) return msg_overflow;
            // A record that can't be laid out ends the records, not the
            // layout: the buffer's extent is known.
            if (instance_size(d, a, size, capped)) {
                p.note = note_cut;
                break;
            }
            if (size == 0 && !capped) {
                p.note = note_size_0;
                break;
            }
            p.starts.push_back(a);
            p.sizes.push_back(size);
            ++p.count;
            if (capped) {
                p.more = true;
                break;
            }
            if (!add_checked(rel, size, rel)) break;
        }
        // The extent is the buffer's, whatever its records hold; a cap shows
        // as "... more" and moves nothing.
        return nullptr;
    }
};

std::shared_ptr<const InstanceLayout> remembered(const Defn& def, uint64_t address) {
    auto it = scope.done.find({&def, address});
    return it == scope.done.end() ? nullptr : it->second;
}

} // namespace

bool FieldPlace::element_address(uint64_t i, uint64_t& out) const {
    // Listed elements are checked against the list; otherwise address 0x200, size 6 and i = 2 give
    // 0x20C.
    if (!starts.empty()) {
        if (i >= starts.size()) return false;
        out = starts[i];
        return true;
    }
    uint64_t step;
    if (__builtin_mul_overflow(i, element_size, &step)) return false;
    return add_checked(address, step, out);
}

uint64_t FieldPlace::element_length(uint64_t i) const {
    if (!sizes.empty()) return i < sizes.size() ? sizes[i] : 0;
    return element_size;
}

const FieldPlace* InstanceLayout::place(const Field& f) const {
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i] == &f) return &places[i];
    return nullptr;
}

bool shows_as_array(const Field& f, const FieldPlace&) {
    // One instance of a def of varying size is walked as one element, yet
    // it is no array.
    if (f.count != 1) return true;
    const FieldLayout* l = f.layout.get();
    return l && (!l->count_text.empty() || !l->while_text.empty() || l->records);
}

FieldPlace fixed_place(const Field& f, uint64_t base) {
    FieldPlace p;
    p.address = base + f.offset;
    p.count = f.count;
    p.element_size = f.element_size;
    p.extent = f.count * f.element_size;
    return p;
}

LayoutScope::LayoutScope() : outermost_(scope.depth++ == 0) {}

void restart_layout_budget() {
    // Remembered layouts stay; only the count starts again.
    scope.spent = 0;
}

LayoutScope::~LayoutScope() {
    --scope.depth;
    if (outermost_) {
        scope.spent = 0;
        // Callers that hold a layout keep it, since ownership is shared.
        if (!scope.done.empty()) scope.done.clear();
    }
}

std::shared_ptr<const InstanceLayout> instance_layout(const Defn& def, uint64_t address) {
    LayoutScope layouts;
    if (auto l = remembered(def, address)) return l;
    auto l = std::make_shared<InstanceLayout>();
    l->def = &def;
    l->address = address;
    // No walk, no nesting level and nothing remembered: the places follow from the def and the
    // address alone.
    if (!def.follows_data) {
        l->size = def.size;
        for (const Field* f : def.fields) {
            l->fields.push_back(f);
            l->places.push_back(fixed_place(*f, address));
        }
        return l;
    }
    // Each walk takes 4 of the levels that expressions share, so with expr_nesting_max at 256 at
    // most 64 walks can be nested. This also ends a def that contains itself at the same address,
    // which would otherwise recurse without end. The failed result is not remembered, since a call
    // from a shallower depth may succeed.
    NestingLevel nesting(4);
    if (!nesting.ok) {
        for (const Field* f : def.fields) l->fields.push_back(f);
        l->places.resize(l->fields.size());
        for (FieldPlace& p : l->places) p.failed = true;
        l->message = msg_nested;
        return l;
    }
    // Lets field_place find this layout while it is being filled. Nested walks push and pop in
    // pairs, so back() is this one whenever place() looks.
    in_progress.push_back({l.get(), 0});
    Walker(def, *l).run();
    in_progress.pop_back();
    // At depth 1 the only scope is the one opened above, which would empty the table on return.
    if (scope.depth > 1) {
        if (scope.done.size() >= remembered_max) scope.done.clear();
        scope.done.emplace(LayoutKey{&def, address}, l);
    }
    return l;
}

bool field_place(const Defn& def, uint64_t base, const Field& f, FieldPlace& out, bool& later) {
    later = false;
    if (!def.follows_data) {
        out = fixed_place(f, base);
        return true;
    }
    // Def and address must both match, as an outer instance of the same def may be in progress
    // too.
    for (auto it = in_progress.rbegin(); it != in_progress.rend(); ++it) {
        if (it->layout->def != &def || it->layout->address != base) continue;
        for (std::size_t i = 0; i < it->placed; ++i) {
            if (it->layout->fields[i] != &f) continue;
            out = it->layout->places[i];
            return !out.failed;
        }
        // Calling instance_layout here would begin the same layout again inside itself.
        later = true;
        return false;
    }
    auto l = instance_layout(def, base);
    const FieldPlace* p = l->place(f);
    if (!p || p->failed) return false;
    // Copied, because `l` may be the last owner of the layout.
    out = *p;
    return true;
}

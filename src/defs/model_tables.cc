/*
 * Keeps the process's defs, maps, constants and macros in one set of tables and finds them by
 * name. Adding a def or macro puts it in a bucket list and enters its name in a hash index, and
 * lookups go through the index alone. Maps, constants, fields and maplets are found by scanning
 * their lists. Field and maplet names are compared without their outer spaces, because field names
 * get padded for display; the other lookups are exact.
 */
#include "defs/model_tables.h"

#include "base/process_state.h"

#include <algorithm>

// parent and layout keep their null defaults; add_field sets parent later.
Field::Field(uint64_t offset, uint64_t count, FieldType type, BitRange bits, uint64_t element_size,
             Defn* def, uint32_t flags, SharedStr expr_text, SharedStr target_name, uint64_t add,
             uint64_t mult, Map* map, SharedStr name, uint16_t detail, uint16_t width,
             SharedStr valid_text)
    : offset(offset), count(count), type(type), bits(bits), flags(flags),
      element_size(element_size), def(def), expr_text(expr_text), target_name(target_name),
      add(add), mult(mult), map(map), name(name), detail(detail), width(width),
      valid_text(valid_text) {}

DefTables& def_tables() {
    struct Registered {
        DefTables tables;
        // Runs once, when the static below is first built, so the reset is registered a single
        // time.
        Registered() { on_process_reset(reset_def_tables); }
    };
    static Registered instance;
    return instance.tables;
}

void reset_def_tables() {
    DefTables& t = def_tables();
    // References and index entries go before the buckets, whose clearing deletes the defs they
    // point to.
    t.nocode_defs.clear();
    t.def_index.clear();
    for (auto& bucket : t.defs) bucket.clear();
    t.maps.clear();
    t.vars.clear();
    t.macro_index.clear();
    for (auto& bucket : t.macros) bucket.clear();
    t.default_flags = initial_default_flags;
    t.failed_symbol_lookups = 0;
}

int name_bucket(std::string_view name) {
    // The mask works because name_buckets is a power of two: 'A' (65) and 'a' (97) both give
    // bucket 1.
    return name.empty() ? 0 : static_cast<unsigned char>(name[0]) & (name_buckets - 1);
}

// The table takes ownership. The index copies the name as its key, so the name must be final
// before this call.
void add_def(Defn* d) {
    DefTables& t = def_tables();
    t.defs[name_bucket(d->name.c_str())].append(d);
    t.def_index.emplace(d->name.c_str(), d); // an earlier def of the name stays first
}

void add_nocode_def(Defn* d) {
    // Stores only a reference; the def needs its owner elsewhere.
    def_tables().nocode_defs.append_ref(d);
}

void add_map(Map* m) {
    def_tables().maps.append(m);
}

void add_var(Var* v) {
    def_tables().vars.append(v);
}

// v must be in the list, and the pointer is dead afterwards.
void remove_var(Var* v) {
    def_tables().vars.unlink(v);
    delete v;
}

void add_macro(Macro* m) {
    DefTables& t = def_tables();
    t.macros[name_bucket(m->name.c_str())].append(m);
    // As with defs, emplace leaves an existing entry alone, so the first macro of a name keeps
    // being found.
    t.macro_index.emplace(m->name.c_str(), m);
}

void add_field(Defn* d, Field* f) {
    f->parent = d;
    d->fields.append(f);
}

namespace {

std::string_view view(const SharedStr& s) {
    return std::string_view(s.c_str());
}

std::string_view trim_spaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

// names_match(s, want) for a `want` already trimmed, without measuring s
// first: lookups by name compare with every field of a def.
bool trimmed_equals(const char* s, std::string_view want) {
    while (*s == ' ') ++s;
    for (char c : want) {
        // The explicit end test matters when want holds a zero byte, which would otherwise equal
        // the terminator and let s run past it.
        if (*s == '\0' || *s != c) return false;
        ++s;
    }
    while (*s == ' ') ++s;
    // Only spaces may remain: "ab  " matches "ab", but "ab c" does not.
    return *s == '\0';
}

} // namespace

Defn* find_def(std::string_view name) {
    const auto& index = def_tables().def_index;
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

Map* find_map(std::string_view name) {
    for (Map* m : def_tables().maps)
        if (view(m->name) == name) return m;
    return nullptr;
}

Var* find_var(std::string_view name) {
    for (Var* v : def_tables().vars)
        if (view(v->name) == name) return v;
    return nullptr;
}

Macro* find_macro(std::string_view name) {
    const auto& index = def_tables().macro_index;
    // Saves hashing each identifier while no macro is defined.
    if (index.empty()) return nullptr;
    auto it = index.find(name);
    return it == index.end() ? nullptr : it->second;
}

bool names_match(std::string_view a, std::string_view b) {
    return trim_spaces(a) == trim_spaces(b);
}

// Scans on after a hit, because a second match makes the name ambiguous and the result null.
Field* find_field(const Defn* d, std::string_view name) {
    Field* found = nullptr;
    int count = 0;
    std::string_view want = trim_spaces(name);
    for (Field* f : d->fields) {
        if (trimmed_equals(f->name.c_str(), want)) {
            found = f;
            ++count;
        }
    }
    return count == 1 ? found : nullptr;
}

Maplet* find_maplet(const Map* m, std::string_view name) {
    Maplet* found = nullptr;
    int count = 0;
    std::string_view want = trim_spaces(name);
    for (Maplet* e : m->maplets) {
        if (trimmed_equals(e->name.c_str(), want)) {
            found = e;
            ++count;
        }
    }
    return count == 1 ? found : nullptr;
}

// A map holding the name twice yields nothing from find_maplet and so does not count; value is
// left untouched on failure.
bool find_maplet_anywhere(std::string_view name, uint64_t& value) {
    Maplet* found = nullptr;
    int maps = 0;
    for (Map* m : def_tables().maps) {
        if (Maplet* e = find_maplet(m, name)) {
            found = e;
            ++maps;
        }
    }
    if (maps != 1) return false;
    value = found->value;
    return true;
}

// Run this once all fields are added, as later ones stay unpadded. With names "a" and "len", the
// first becomes "a" plus two spaces; find_field still matches it by "a".
void widen_field_names(Defn* d) {
    std::size_t longest = 0;
    for (Field* f : d->fields) longest = std::max(longest, f->name.length());
    std::string padded;
    for (Field* f : d->fields) {
        std::size_t n = f->name.length();
        if (n >= longest) continue;
        padded.assign(f->name.c_str(), n);
        padded.append(longest - n, ' ');
        f->name = SharedStr(padded.data(), padded.size());
    }
}

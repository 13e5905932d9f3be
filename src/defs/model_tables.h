#pragma once
// The process-wide definition tables, the default attribute word and the
// lookups by name. Lookups report absence as nullptr and print nothing.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/list.h"
#include "defs/model_field.h"
#include "defs/model_map.h"
#include "defs/model_var.h"

inline constexpr int name_buckets = 32;

// Hashing names without copying them for each lookup.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct DefTables {
    ListOf<Defn> defs[name_buckets]; // owned, by name_bucket
    // The first def of each name, so that files of thousands of defs are
    // not read in quadratic time.
    // Defs are removed only by reset_def_tables.
    std::unordered_map<std::string, Defn*, NameHash, std::equal_to<>> def_index;
    List nocode_defs; // NiListElement -> Defn, declaration order
    ListOf<Map> maps; // owned, declaration order
    ListOf<Var> vars; // owned, order of definition
    ListOf<Macro> macros[name_buckets];
    // The first macro of each name: every identifier read is looked up.
    std::unordered_map<std::string, Macro*, NameHash, std::equal_to<>> macro_index;
    uint32_t default_flags = initial_default_flags;
    // Failed symbol-name lookups, shared by every parse; never reset.
    uint32_t failed_symbol_lookups = 0;
};

// The single instance, created empty on first use, destroyed at exit.
DefTables& def_tables();
// Empties every table and restores the default attribute word (tests and
// fuzzing start each case from nothing).
void reset_def_tables();

// The attribute word every field declaration and memory reference starts from.
inline uint32_t& default_flags() {
    return def_tables().default_flags;
}

// First byte of the name AND 31; 0 for an empty name.
int name_bucket(std::string_view name);

void add_def(Defn* d);
void add_nocode_def(Defn* d);
void add_map(Map* m);
void add_var(Var* v);
void remove_var(Var* v); // unlinks and deletes
void add_macro(Macro* m);
void add_field(Defn* d, Field* f); // sets f->parent

// Exact, case-sensitive.
Defn* find_def(std::string_view name);
Map* find_map(std::string_view name);
Var* find_var(std::string_view name);
Macro* find_macro(std::string_view name);
// The one field (maplet) whose name matches by names_match; none when no
// field or more than one matches.
Field* find_field(const Defn* d, std::string_view name);
Maplet* find_maplet(const Map* m, std::string_view name);
// Succeeds only when exactly one map yields a maplet of that name.
[[nodiscard]] bool find_maplet_anywhere(std::string_view name, uint64_t& value);

// Equal once leading and trailing spaces (0x20 only) are dropped from each.
bool names_match(std::string_view a, std::string_view b);

// Pads every field name of the def to the length of its longest one.
void widen_field_names(Defn* d);

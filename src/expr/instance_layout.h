#pragma once
// Where the fields of one instance lie. A def whose layout follows the data
// (counts, presence, lengths, addresses and byte order from texts) is laid
// out afresh for each instance by replaying its body's steps; any other def
// has one fixed place per field. Walks are bounded: no allocation grows
// with a number read from the data beyond walked_elements_max elements.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Defn;
struct Field;

// Elements walked one by one in one array (records of varying size, while
// and buf N D arrays); the walk stops there.
inline constexpr uint64_t walked_elements_max = 65536;
// Element layouts one outermost layout, line or panel may make.
inline constexpr uint64_t element_layouts_max = 1000000;

// Byte orders: the field's own, or the one its instance chose.
enum class ByteOrder : int8_t { as_field = -1, little = 0, big = 1 };

// One field of one instance.
struct FieldPlace {
    uint64_t address = 0; // the first element's
    uint64_t count = 1;
    uint64_t element_size = 0; // every element's, unless `starts` is set
    uint64_t extent = 0;       // bytes the field takes in the layout
    bool present = true;
    bool failed = false; // not laid out: its value shows as ???
    bool more = false;   // elements past walked_elements_max were not walked
    ByteOrder order = ByteOrder::as_field;
    // Element addresses and sizes when they differ from one another.
    std::vector<uint64_t> starts, sizes;
    const char* note = nullptr; // why the elements end, when they end early

    bool varying() const { return !starts.empty() || more; }
    // The address of element i; false past the elements laid out or on
    // overflow.
    [[nodiscard]] bool element_address(uint64_t i, uint64_t& out) const;
    uint64_t element_length(uint64_t i) const;
};

// The places of one instance's fields.
struct InstanceLayout {
    const Defn* def = nullptr;
    uint64_t address = 0;
    uint64_t size = 0;
    std::vector<const Field*> fields; // the def's, in order
    std::vector<FieldPlace> places;   // the same order
    std::string message;              // why the walk stopped, empty when it did not
    ByteOrder order = ByteOrder::as_field;

    // Null for a field not of this def.
    const FieldPlace* place(const Field& f) const;
};

// True when the field shows as an array in this place: a count other than
// 1, or elements from the data.
bool shows_as_array(const Field& f, const FieldPlace& place);

// The fixed place of a field of a def whose layout does not follow the data.
FieldPlace fixed_place(const Field& f, uint64_t base);

// The layout of the instance of `def` at `address` (fixed places for a
// def whose layout does not follow the data).
std::shared_ptr<const InstanceLayout> instance_layout(const Defn& def, uint64_t address);

// The place of `f` in the instance of `def` at `base`, as texts see it: a
// layout in progress for that instance gives only the fields already
// placed (`later` is then set for the others).
[[nodiscard]] bool field_place(const Defn& def, uint64_t base, const Field& f, FieldPlace& out,
                               bool& later);

// Within its lifetime layouts are remembered (memory does not change while
// one line or panel is made) and share one budget of element layouts;
// nested scopes share the outermost.
// A fresh budget of element layouts within the open scope (for each line of
// a print-out that shares its layouts).
void restart_layout_budget();

class LayoutScope {
  public:
    LayoutScope();
    ~LayoutScope();
    LayoutScope(const LayoutScope&) = delete;
    LayoutScope& operator=(const LayoutScope&) = delete;

  private:
    bool outermost_;
};

#include "sym/sym_table.h"

#include "base/assert.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

// Entries live in large chunks, each an 8-aligned SymEntry followed by its
// name, so that two million symbols cost two million small records, not two
// million allocations.
struct SymTable::Chunk {
    Chunk* next;
    std::size_t used;
    std::size_t size;
    char* data() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

constexpr std::size_t chunk_bytes = std::size_t{1} << 20;
constexpr int32_t first_capacity = 512;

uint64_t name_key(const char* name) {
    uint64_t key = 0;
    bool ended = false;
    for (int i = 0; i < 8; ++i) {
        if (!ended && !name[i]) ended = true;
        key = key << 8 | (ended ? 0u : uint8_t(name[i]));
    }
    return key;
}

// strcmp order: the key holds the first eight bytes; when its last byte is
// 0 the names ended within the key and are equal.
inline bool name_less(const SymTable::NameKey& a, const SymTable::NameKey& b) {
    if (a.key != b.key) return a.key < b.key;
    if ((a.key & 0xff) == 0) return false;
    return std::strcmp(a.entry->name + 8, b.entry->name + 8) < 0;
}

bool name_equal(const SymTable::NameKey& a, uint64_t key, const char* name) {
    if (a.key != key) return false;
    return (key & 0xff) == 0 || std::strcmp(a.entry->name + 8, name + 8) == 0;
}

bool key_less(const SymTable::NameKey& a, const SymTable::NameKey& b) {
    return a.key < b.key;
}

// Names in [begin, end) are in order of their bytes up to 8 * (depth + 1);
// each run that ties there (and goes on) is sorted on its next eight bytes.
// Every tied name is read once per level instead of once per comparison.
void refine_runs(SymTable::NameKey* begin, SymTable::NameKey* end, std::size_t depth) {
    while (begin != end) {
        SymTable::NameKey* run_end = begin + 1;
        while (run_end != end && run_end->key == begin->key) ++run_end;
        if (run_end - begin > 1 && (begin->key & 0xff) != 0) {
            uint64_t key = begin->key;
            std::size_t skip = 8 * (depth + 1);
            for (SymTable::NameKey* k = begin; k != run_end; ++k)
                k->key = name_key(k->entry->name + skip);
            std::sort(begin, run_end, key_less);
            refine_runs(begin, run_end, depth + 1);
            for (SymTable::NameKey* k = begin; k != run_end; ++k) k->key = key;
        }
        begin = run_end;
    }
}

} // namespace

SymTable::~SymTable() {
    while (chunks_) {
        Chunk* next = chunks_->next;
        std::free(chunks_);
        chunks_ = next;
    }
    std::free(by_name_);
    std::free(by_address_);
}

// Growth is geometric: 500 at a time makes loading millions of symbols
// quadratic.
bool SymTable::grow() {
    if (capacity_ == std::numeric_limits<int32_t>::max()) return false;
    int64_t wanted = capacity_ == 0 ? first_capacity : int64_t{capacity_} * 2;
    int32_t capacity = int32_t(std::min<int64_t>(wanted, std::numeric_limits<int32_t>::max()));
    auto* names = static_cast<NameKey*>(std::realloc(by_name_, sizeof(NameKey) * capacity));
    if (!names) return false;
    by_name_ = names;
    auto* addresses =
        static_cast<AddressKey*>(std::realloc(by_address_, sizeof(AddressKey) * capacity));
    if (!addresses) return false;
    by_address_ = addresses;
    capacity_ = capacity;
    return true;
}

SymEntry* SymTable::new_entry(uint64_t address, const char* name, std::size_t length) {
    std::size_t need = (sizeof(SymEntry) + length + 1 + 7) & ~std::size_t{7};
    if (!chunks_ || chunks_->size - chunks_->used < need) {
        auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + chunk_bytes));
        if (!chunk) return nullptr;
        *chunk = Chunk{chunks_, 0, chunk_bytes};
        chunks_ = chunk;
    }
    char* at = chunks_->data() + chunks_->used;
    chunks_->used += need;
    char* text = at + sizeof(SymEntry);
    std::memcpy(text, name, length);
    text[length] = '\0';
    return new (at) SymEntry{address, text};
}

bool SymTable::add_symbol(uint64_t address, const char* name) {
    return add_symbol(address, name, strnlen(name, sym_name_max));
}

bool SymTable::add_symbol(uint64_t address, const char* name, std::size_t length) {
    if (count_ == capacity_ && !grow()) return false;
    SymEntry* e = new_entry(address, name, std::min<std::size_t>(length, sym_name_max));
    if (!e) return false;
    by_name_[count_] = NameKey{name_key(e->name), e};
    by_address_[count_] = AddressKey{address, e};
    ++count_;
    sorted_ = false;
    return true;
}

void SymTable::sort() const {
    std::sort(by_name_, by_name_ + count_, key_less);
    refine_runs(by_name_, by_name_ + count_, 0);
    std::sort(by_address_, by_address_ + count_,
              [](const AddressKey& a, const AddressKey& b) { return a.address < b.address; });
    sorted_ = true;
}

int32_t SymTable::lower_bound_name(const char* name, uint64_t key) const {
    SymEntry probe{0, name};
    NameKey wanted{key, &probe};
    int32_t low = 0, high = count_;
    while (low < high) {
        int32_t mid = low + (high - low) / 2;
        if (name_less(by_name_[mid], wanted))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

bool SymTable::find_by_name(const char* name, uint64_t& address) const {
    if (!sorted_) sort();
    uint64_t key = name_key(name);
    int32_t i = lower_bound_name(name, key);
    if (i == count_ || !name_equal(by_name_[i], key, name)) return false;
    address = by_name_[i].entry->address;
    return true;
}

bool SymTable::find_by_address(uint64_t address, const char*& name, uint64_t& offset) const {
    if (!sorted_) sort();
    const AddressKey* above =
        std::upper_bound(by_address_, by_address_ + count_, address,
                         [](uint64_t a, const AddressKey& k) { return a < k.address; });
    if (above == by_address_) return false;
    const AddressKey& at = above[-1];
    uint64_t off = address - at.address;
    if (off > display_limit_) return false;
    name = at.entry->name;
    offset = off;
    return true;
}

const SymEntry& SymTable::by_name(int32_t i) const {
    ZV_ASSERT(i >= 0 && i < count_);
    if (!sorted_) sort();
    return *by_name_[i].entry;
}

const SymEntry& SymTable::by_address(int32_t i) const {
    ZV_ASSERT(i >= 0 && i < count_);
    if (!sorted_) sort();
    return *by_address_[i].entry;
}

// Linkers of the noi format list an area both as _x and as _x_start (and
// _x_end): the _start and _end twins are dropped where _x has the address.
void SymTable::clean_up_noi() {
    sort();
    std::vector<bool> drop(std::size_t(count_), false);
    char name[sym_name_max + 8];
    for (int32_t i = 0; i < count_; ++i) {
        const SymEntry& e = *by_name_[i].entry;
        std::size_t n = std::strlen(e.name);
        if (n <= 7 || e.name[0] != '_' || std::strcmp(e.name + n - 6, "_start") != 0) continue;
        std::memcpy(name, e.name, n - 6);
        name[n - 6] = '\0';
        uint64_t key = name_key(name);
        bool twin = false;
        for (int32_t j = lower_bound_name(name, key);
             j < count_ && name_equal(by_name_[j], key, name) && !twin; ++j)
            twin = by_name_[j].entry->address == e.address;
        if (!twin) continue;
        drop[std::size_t(i)] = true;
        std::memcpy(name + n - 6, "_end", 5);
        key = name_key(name);
        for (int32_t j = lower_bound_name(name, key);
             j < count_ && name_equal(by_name_[j], key, name); ++j)
            if (by_name_[j].entry->address >= e.address) drop[std::size_t(j)] = true;
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < count_; ++i)
        if (!drop[std::size_t(i)]) by_name_[kept++] = by_name_[i];
    for (int32_t i = 0; i < kept; ++i)
        by_address_[i] = {by_name_[i].entry->address, by_name_[i].entry};
    count_ = kept;
    sorted_ = false;
}

SymTable& sym_table() {
    static SymTable table;
    return table;
}

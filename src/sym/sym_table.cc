#include "sym/sym_table.h"

#include "base/assert.h"
#include "base/process_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

// Entries live in large chunks, each an 8-aligned SymEntry followed by the
// hash of its name and the name, so that two million symbols cost two
// million small records, not two million allocations.
struct SymTable::Chunk {
    Chunk* next;
    std::size_t used;
    std::size_t size;
    char* data() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

constexpr std::size_t chunk_bytes = std::size_t{1} << 20;
constexpr int32_t first_capacity = 512;
constexpr std::size_t hash_offset = sizeof(SymEntry);
constexpr std::size_t text_offset = hash_offset + sizeof(uint32_t);
// How far ahead index_names fetches records and slots.
constexpr int32_t prefetch_ahead = 16;

uint32_t stored_hash(const SymEntry* e) {
    uint32_t h;
    std::memcpy(&h, reinterpret_cast<const char*>(e) + hash_offset, sizeof h);
    return h;
}

uint64_t name_key(const char* name) {
    uint64_t key = 0;
    bool ended = false;
    for (int i = 0; i < 8; ++i) {
        if (!ended && !name[i]) ended = true;
        key = key << 8 | (ended ? 0u : uint8_t(name[i]));
    }
    return key;
}

// The key holds the first eight bytes; when its last byte is 0 the names
// ended within the key and are equal.
bool name_equal(const SymTable::NameKey& a, uint64_t key, const char* name) {
    if (a.key != key) return false;
    return (key & 0xff) == 0 || std::strcmp(a.entry->name + 8, name + 8) == 0;
}

bool same_name(const SymTable::NameKey& a, const SymTable::NameKey& b) {
    if (a.key != b.key) return false;
    if ((a.key & 0xff) == 0) return true;
    return stored_hash(a.entry) == stored_hash(b.entry) &&
           std::strcmp(a.entry->name + 8, b.entry->name + 8) == 0;
}

// Eight bytes at a time, each word multiplied in and folded down, so that
// the low bits that choose the slot depend on every byte.
uint32_t name_hash(const char* name, std::size_t length) {
    constexpr uint64_t multiplier = 0xff51afd7ed558ccdu;
    uint64_t h = length * 0x9e3779b97f4a7c15u;
    for (; length >= 8; name += 8, length -= 8) {
        uint64_t word;
        std::memcpy(&word, name, 8);
        h = (h ^ word) * multiplier;
        h ^= h >> 32;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, name, length);
    h = (h ^ tail) * multiplier;
    return uint32_t(h ^ h >> 29);
}

// Room for twice as many names as `capacity`, as a power of two, so that
// probe runs stay short.
std::size_t slots_for(int32_t capacity) {
    std::size_t slots = 1;
    while (slots < 2 * std::size_t(capacity)) slots <<= 1;
    return slots;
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
    clear();
}

void SymTable::clear() {
    while (chunks_) {
        Chunk* next = chunks_->next;
        std::free(chunks_);
        chunks_ = next;
    }
    std::free(by_name_);
    std::free(by_address_);
    std::free(name_index_);
    by_name_ = nullptr;
    by_address_ = nullptr;
    name_index_ = nullptr;
    name_slots_ = 0;
    indexed_ = false;
    count_ = 0;
    capacity_ = 0;
    display_limit_ = ~uint64_t{0};
    sorted_ = true;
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
    // Filled by the next sort, so nothing is copied over.
    std::size_t slots = slots_for(capacity);
    auto* index = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * slots));
    if (!index) return false;
    std::free(name_index_);
    name_index_ = index;
    name_slots_ = slots;
    capacity_ = capacity;
    return true;
}

SymEntry* SymTable::new_entry(uint64_t address, const char* name, std::size_t length) {
    std::size_t need = (text_offset + length + 1 + 7) & ~std::size_t{7};
    if (!chunks_ || chunks_->size - chunks_->used < need) {
        auto* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + chunk_bytes));
        if (!chunk) return nullptr;
        *chunk = Chunk{chunks_, 0, chunk_bytes};
        chunks_ = chunk;
    }
    char* at = chunks_->data() + chunks_->used;
    chunks_->used += need;
    uint32_t hash = name_hash(name, length);
    std::memcpy(at + hash_offset, &hash, sizeof hash);
    char* text = at + text_offset;
    std::memcpy(text, name, length);
    text[length] = '\0';
    return new (at) SymEntry{address, text};
}

bool SymTable::add_symbol(uint64_t address, const char* name) {
    return add_symbol(address, name, strnlen(name, sym_name_max));
}

bool SymTable::add_symbol(uint64_t address, const char* name, std::size_t length) {
    if (count_ == capacity_ && !grow()) return false;
    // Up to a NUL inside, as the name reads and is looked up.
    SymEntry* e =
        new_entry(address, name, strnlen(name, std::min<std::size_t>(length, sym_name_max)));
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
    indexed_ = false;
}

// Each distinct name is indexed at its first place in name order, the entry
// a binary search would meet first.
void SymTable::index_names() const {
    indexed_ = true;
    if (name_slots_ == 0) return;
    std::fill(name_index_, name_index_ + name_slots_, 0u);
    std::size_t mask = name_slots_ - 1;
    // Records and slots are scattered: both are fetched ahead, so that the
    // misses overlap instead of coming one after the other.
    for (int32_t i = 0; i < count_; ++i) {
        if (int64_t ahead = int64_t{i} + 2 * prefetch_ahead; ahead < count_)
            __builtin_prefetch(by_name_[ahead].entry);
        if (int64_t ahead = int64_t{i} + prefetch_ahead; ahead < count_)
            __builtin_prefetch(name_index_ + (stored_hash(by_name_[ahead].entry) & mask), 1);
        if (i > 0 && same_name(by_name_[i - 1], by_name_[i])) continue;
        std::size_t slot = stored_hash(by_name_[i].entry) & mask;
        while (name_index_[slot] != 0) slot = (slot + 1) & mask;
        name_index_[slot] = uint32_t(i) + 1;
    }
}

int32_t SymTable::first_with_name(const char* name) const {
    if (!sorted_) sort();
    if (!indexed_) index_names();
    if (count_ == 0) return 0;
    uint64_t key = name_key(name);
    std::size_t mask = name_slots_ - 1;
    for (std::size_t slot = name_hash(name, std::strlen(name)) & mask; name_index_[slot] != 0;
         slot = (slot + 1) & mask) {
        int32_t i = int32_t(name_index_[slot] - 1);
        if (name_equal(by_name_[i], key, name)) return i;
    }
    return count_;
}

bool SymTable::find_by_name(const char* name, uint64_t& address) const {
    int32_t i = first_with_name(name);
    if (i == count_) return false;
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
        for (int32_t j = first_with_name(name);
             j < count_ && name_equal(by_name_[j], key, name) && !twin; ++j)
            twin = by_name_[j].entry->address == e.address;
        if (!twin) continue;
        drop[std::size_t(i)] = true;
        std::memcpy(name + n - 6, "_end", 5);
        key = name_key(name);
        for (int32_t j = first_with_name(name); j < count_ && name_equal(by_name_[j], key, name);
             ++j)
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
    struct Registered {
        SymTable table;
        Registered() {
            on_process_reset([] { ::sym_table().clear(); });
        }
    };
    static Registered instance;
    return instance.table;
}

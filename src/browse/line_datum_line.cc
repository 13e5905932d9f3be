/*
 * Renders a row's bytes from memory as quoted characters and maps keys to commands over those same
 * bytes. Both work from base + offset, so a shift of base moves what is shown and what is changed
 * together.
 */
#include "browse/line_datum_line.h"

#include "browse/columns.h"
#include "mem/address_space.h"
#include "render/ebcdic.h"
#include "tui/byte_range_commands.h"
#include "tui/key_codes.h"

SharedStr LineDatumLine::text() const {
    TextOut out;
    uint64_t start = base + offset;
    put_address(out, start);
    put_offset(out, offset);
    put_length(out, length);
    put_index(out, index);
    out.put('"');
    for (uint64_t i = 0; i < length && !out.full(); ++i) {
        uint8_t byte = 0;
        if (!address_space().fetch_byte(start + i, byte)) {
            out.put("???");
            return out.shared();
        }
        out.put(shown_char(byte, false));
    }
    out.put('"');
    return out.shared();
}

namespace {

// The byte-range keys of a row: each command gets the row's address and
// length.
struct ByteRangeKey {
    int key;
    int (*command)(uint64_t address, uint64_t count);
};

// Fixes the third argument so that the function fits the table's two-argument pointer.
int new_bytes(uint64_t address, uint64_t count) {
    return enter_new_bytes(address, count, false);
}

constexpr ByteRangeKey byte_range_keys[] = {
    {'=', new_bytes},         {'E', edit_bytes_externally},  {'Z', zero_bytes},
    {key_delete, copy_bytes}, {key_delete_char, copy_bytes}, {key_insert, paste_bytes},
};

} // namespace

int32_t LineDatumLine::handle_key(int key) {
    for (const ByteRangeKey& row : byte_range_keys) {
        if (row.key != key) continue;
        // The command's result is dropped; the key counts as handled either way.
        row.command(base + offset, length);
        return 1;
    }
    return LineDatum::handle_key(key);
}

/*
 * Keeps one disassembler library at a time for the process and adapts its C entry points to 64-bit
 * C++ calls. Loading fills a DisExt with function pointers, then hands the library callbacks that
 * reach memory and symbols through the global `loaded`. Later queries go through the object's
 * methods, which prefer a 64-bit entry point and otherwise narrow the address to 32 bits. Release
 * deletes the object, so a pointer to it is dead after a release or another load.
 */
#include "sym/dis_ext.h"

#include "base/process_state.h"
#include "sym/sym_table.h"

#include <cstdlib>
#include <cstring>

namespace {

DisExt* loaded = nullptr; // owned; set from load to release

// Answers 0 without touching memory when nothing is loaded, no reader is installed or `byte` is
// null.
int read_32(uint32_t address, uint8_t* byte) {
    return loaded && loaded->read_byte && byte && loaded->read_byte(address, byte) ? 1 : 0;
}

int read_64(uint64_t address, uint8_t* byte) {
    return loaded && loaded->read_byte && byte && loaded->read_byte(address, byte) ? 1 : 0;
}

// Names are at most sym_name_max characters, so they fit the library's
// buffer of zvdis_name_size.
bool find_symbol(uint64_t address, char* name, uint64_t& offset) {
    // Strictly less, which leaves a byte for the terminator that strcpy writes.
    static_assert(sym_name_max < zvdis_name_size);
    const char* found = nullptr;
    if (!name || !sym_table().find_by_address(address, found, offset)) return false;
    std::strcpy(name, found);
    return true;
}

int symbol_32(uint32_t address, char* name, uint32_t* offset) {
    uint64_t off = 0;
    // A null `offset` is refused before the lookup, so `name` stays unwritten in that case.
    if (!offset || !find_symbol(address, name, off)) return 0;
    *offset = uint32_t(off); // below a 32-bit address, so it fits
    return 1;
}

int symbol_64(uint64_t address, char* name, uint64_t* offset) {
    uint64_t off = 0;
    if (!offset || !find_symbol(address, name, off)) return 0;
    *offset = off;
    return 1;
}

} // namespace

DisExt* load_disassembler(const char* name, ReadByteFn read_byte) {
    // Keeps repeated loads from registering the release again.
    static bool release_at_exit = false;
    if (!release_at_exit) {
        // Every way out of the process after loading, fatal errors included,
        // gives the library its term.
        std::atexit(release_disassembler);
        on_process_reset(release_disassembler);
        release_at_exit = true;
    }
    release_disassembler();
    // Set before init runs, because the callbacks answer 0 while `loaded` is null. A failed load
    // leaves the object here too, with its message set.
    loaded = new DisExt;
    DisExt& d = *loaded;
    d.read_byte = read_byte;
    if (!name || !*name) {
        d.message = "missing disassembler extension name";
        return loaded;
    }
    d.library = load_library(name);
    if (d.library.error) {
        d.message = d.library.error;
        return loaded;
    }
    d.init = library_entry<ZvdisInit32>(d.library, "zvdis_init");
    d.disassemble_32 = library_entry<ZvdisDisassemble32>(d.library, "zvdis_disassemble");
    d.ref_code = library_entry<ZvdisReference32>(d.library, "zvdis_ref_code");
    d.ref_data = library_entry<ZvdisReference32>(d.library, "zvdis_ref_data");
    d.init_64 = library_entry<ZvdisInit64>(d.library, "zvdis_init_64");
    d.disassemble_64 = library_entry<ZvdisDisassemble64>(d.library, "zvdis_disassemble_64");
    d.ref_code_64 = library_entry<ZvdisReference64>(d.library, "zvdis_ref_code_64");
    d.ref_data_64 = library_entry<ZvdisReference64>(d.library, "zvdis_ref_data_64");
    d.options = library_entry<ZvdisOptions>(d.library, "zvdis_options");
    d.term = library_entry<ZvdisTerm>(d.library, "zvdis_term");
    // One width must supply both init and disassemble: init_64 with only the 32-bit disassemble is
    // no usable pair.
    bool pair_64 = d.init_64 && d.disassemble_64;
    bool pair_32 = d.init && d.disassemble_32;
    if (!pair_64 && !pair_32) {
        d.message = "can't find ZV disassembler extension entrypoints";
        return loaded;
    }
    // The 64-bit init whenever it exists, as every 64-bit entry point wins.
    if (d.init_64)
        d.init_64(read_64, symbol_64, loaded);
    else
        d.init(read_32, symbol_32, loaded);
    return loaded;
}

DisExt* dis_ext() {
    // A failed load is hidden here, although its object exists until it is released.
    return loaded && loaded->message.empty() ? loaded : nullptr;
}

void release_disassembler() {
    if (!loaded) return;
    DisExt* d = loaded;
    // term must come before the unload, which takes its code away, and before `loaded` is cleared,
    // so that callbacks made from term still work.
    if (d->library.handle) {
        if (d->term) d->term();
        unload_library(d->library);
    }
    loaded = nullptr;
    delete d;
}

// `text` is written even on failure, while `length` changes only on success.
bool DisExt::disassemble(uint64_t address, uint64_t& length, char* text) {
    // Room beyond the contract, and a terminator enforced, so that a library
    // that writes a little too much never reaches the caller's buffer.
    char line[1024] = "";
    int ok = 0;
    uint64_t n = 0;
    if (disassemble_64) {
        ok = disassemble_64(address, &n, line);
    } else if (disassemble_32) {
        uint32_t n32 = 0;
        // Only the low 32 bits reach the library: 0x100000010 is decoded as 0x10.
        ok = disassemble_32(uint32_t(address), &n32, line);
        n = n32;
    }
    line[sizeof line - 1] = '\0';
    // A line of 230 characters is cut to 200, with the terminator in text[200].
    std::size_t len = strnlen(line, zvdis_text_max);
    std::memcpy(text, line, len);
    text[len] = '\0';
    if (!ok) return false;
    length = n;
    return true;
}

bool DisExt::code_reference(uint64_t address, uint64_t& target) {
    // The 64-bit answer is final: when it fails, the 32-bit entry point is not tried.
    if (ref_code_64) return ref_code_64(address, &target) != 0;
    if (!ref_code) return false;
    uint32_t t = 0;
    if (!ref_code(uint32_t(address), &t)) return false;
    target = t;
    return true;
}

bool DisExt::data_reference(uint64_t address, uint64_t& target) {
    if (ref_data_64) return ref_data_64(address, &target) != 0;
    if (!ref_data) return false;
    uint32_t t = 0;
    if (!ref_data(uint32_t(address), &t)) return false;
    target = t;
    return true;
}

bool DisExt::set_disassembler_options(const char* text, SharedStr& message_out) {
    if (!options) {
        message_out = "disassembler does not support options";
        return false;
    }
    const char* m = nullptr;
    if (options(text, &m)) return true;
    // A null or empty library message gives the general text; on success `message_out` is left
    // alone.
    message_out = m && *m ? m : "bad disassembler options";
    return false;
}

/*
 * Forwards section operations to an extension library through a shared MemExt, passing along the
 * handle that its create call returned. The extension pointer doubles as the mark of a usable
 * section: the constructor sets it last, so after a failure reads and writes are refused and the
 * destructor deletes nothing.
 */
#include "mem/mem_section_ext.h"

MemSectionExt::MemSectionExt(const char* ext_name, const char* args, uint64_t address)
    : name_(SharedStr(ext_name) + "!" + args) {
    SharedStr loader_message;
    MemExt* ext = find_or_load_extension(ext_name, loader_message);
    if (!ext) {
        message_buffer_ = loader_message.c_str();
        message = message_buffer_.c_str();
        return;
    }
    const char* said = nullptr;
    if (ext->create_64)
        handle = ext->create_64(args, address, &said);
    else
        handle = ext->create(args, uint32_t(address), &said);
    // The message alone decides failure; a null handle without one is accepted.
    if (said) {
        message_buffer_ = said;
        message = message_buffer_.c_str();
        return;
    }
    extension = ext;
}

MemSectionExt::~MemSectionExt() {
    if (extension) extension->del(handle);
}

void MemSectionExt::refresh() {
    if (extension && extension->refresh) extension->refresh(handle);
}

bool MemSectionExt::read_byte(uint64_t address, uint8_t& byte) {
    if (!extension) return false;
    unsigned char b = 0;
    int ok;
    // The 64-bit entry wins when present. The 32-bit one is limited to addresses up to 0xFFFFFFFF,
    // because the cast would otherwise turn 0x100000010 into 0x10 and read the wrong byte.
    if (extension->read_64)
        ok = extension->read_64(handle, address, &b);
    else if (address <= 0xFFFFFFFF && extension->read)
        ok = extension->read(handle, uint32_t(address), &b);
    else
        return false;
    if (!ok) return false;
    byte = b;
    return true;
}

bool MemSectionExt::write_byte(uint64_t address, uint8_t byte) {
    if (!extension) return false;
    int ok;
    if (extension->write_64)
        ok = extension->write_64(handle, address, byte);
    else if (address <= 0xFFFFFFFF && extension->write)
        ok = extension->write(handle, uint32_t(address), byte);
    else
        return false;
    if (!ok) return false;
    modified = true;
    return true;
}

bool MemSectionExt::is_modified() const {
    // Without a flush entry, accepted writes never count as unsaved, and save succeeds without
    // calling the library.
    return modified && extension && extension->flush;
}

bool MemSectionExt::save() {
    if (!is_modified()) return true;
    // A failed flush keeps the mark, so a later save tries again.
    if (!extension->flush(handle)) return false;
    modified = false;
    return true;
}

bool MemSectionExt::set_options(const char* text, SharedStr& out) {
    if (!extension || !extension->options) {
        out = msg_no_options_support;
        return false;
    }
    const char* said = nullptr;
    bool ok = extension->options(handle, text, &said) != 0;
    if (said) out = said;
    return ok;
}

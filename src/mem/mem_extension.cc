/*
 * Loads extension libraries and keeps the usable ones in a process-wide list.
 * find_or_load_extension looks the name up there, else constructs a MemExt, whose load resolves
 * the entry points, runs zvmem_init and only then hands out the memory callbacks. A non-null
 * message marks failure at any stage, and such an object is deleted instead of listed.
 */
#include "mem/mem_extension.h"

#include "mem/mem_access_callbacks.h"

#include <cstring>

ListOf<MemExt>& loaded_extensions() {
    static ListOf<MemExt> list;
    return list;
}

MemExt::MemExt(const char* name_) : name(name_) {
    load();
}

void MemExt::load() {
    library = load_library(name.c_str());
    if (library.error) {
        message = library.error;
        return;
    }
    create = library_entry<zvmem_create_fn>(library, "zvmem_create");
    read = library_entry<zvmem_read_fn>(library, "zvmem_read");
    write = library_entry<zvmem_write_fn>(library, "zvmem_write");
    create_64 = library_entry<zvmem_create_64_fn>(library, "zvmem_create_64");
    read_64 = library_entry<zvmem_read_64_fn>(library, "zvmem_read_64");
    write_64 = library_entry<zvmem_write_64_fn>(library, "zvmem_write_64");
    term = library_entry<zvmem_term_fn>(library, "zvmem_term");
    refresh = library_entry<zvmem_refresh_fn>(library, "zvmem_refresh");
    flush = library_entry<zvmem_flush_fn>(library, "zvmem_flush");
    options = library_entry<zvmem_options_fn>(library, "zvmem_options");
    del = library_entry<zvmem_delete_fn>(library, "zvmem_delete");

    // One complete group is enough, and zvmem_delete is needed by both. Write, refresh, flush and
    // options are not required, so those pointers may be null and need a check before each use.
    bool group_64 = create_64 && read_64 && del;
    bool group_32 = create && read && del;
    if (!group_64 && !group_32) {
        message = msg_cant_find_entrypoints;
        return;
    }
    // Copied: the library's text goes when the library is closed.
    const char* said = nullptr;
    if (auto init = library_entry<zvmem_init_fn>(library, "zvmem_init")) {
        if (!init(&said)) {
            message_copy_ = said && *said ? said : "memory extension failed to initialise";
            message = message_copy_.c_str();
            return;
        }
        if (said && *said) message_copy_ = said;
    }
    if (auto memacc = library_entry<zvmem_memacc_fn>(library, "zvmem_memacc"))
        memacc(read_callback_32, write_callback_32);
    if (auto memacc_64 = library_entry<zvmem_memacc_64_fn>(library, "zvmem_memacc_64"))
        memacc_64(read_callback_64, write_callback_64);
    // A message stored by an init that reported success still means unusable.
    if (!message_copy_.empty()) message = message_copy_.c_str();
}

MemExt::~MemExt() {
    // Must run while the library is still loaded. It also runs after a failed init or a missing
    // group, because load sets the pointer before either check.
    if (term) term();
    unload_library(library);
}

MemExt* find_or_load_extension(const char* name, SharedStr& message) {
    for (MemExt* e : loaded_extensions())
        if (std::strcmp(e->name.c_str(), name) == 0) return e;
    auto* e = new MemExt(name);
    if (e->message) {
        // Taken before the delete, as the text may lie in e's own message_copy_.
        message = e->message;
        delete e;
        return nullptr;
    }
    loaded_extensions().append(e);
    return e;
}

#pragma once
// Loading the extension libraries: the name foo loads zvfoo.so through the
// dynamic linker's usual search, with every symbol bound at load time.

struct Library {
    const char* error = nullptr; // "can't load shared library" when loading failed
    void* handle = nullptr;
};

Library load_library(const char* name);
// The named symbol's address, nullptr when the linker reports an error.
void* library_symbol(const Library& library, const char* symbol);
void unload_library(Library& library);

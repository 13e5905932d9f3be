#pragma once
// Loading the extension libraries: the name foo loads zvfoo.so through the
// dynamic linker's usual search, with every symbol bound at load time.

#include <type_traits>

struct Library {
    const char* error = nullptr; // "can't load shared library" when loading failed
    void* handle = nullptr;
};

Library load_library(const char* name);
// The named symbol's address, nullptr when the linker reports an error.
void* library_symbol(const Library& library, const char* symbol);
void unload_library(Library& library);

// The named entry point as a function pointer of type F; nullptr when missing.
template <class F> F library_entry(const Library& library, const char* symbol) {
    static_assert(std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>,
                  "an entry point is a function pointer");
    return reinterpret_cast<F>(library_symbol(library, symbol));
}

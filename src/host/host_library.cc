/*
 * Opens, queries and closes shared libraries through the dynamic linker; unloading clears the
 * handle, so a second unload does nothing.
 */
#include "host/host_library.h"

#include <dlfcn.h>
#include <string>

Library load_library(const char* name) {
    Library lib;
    std::string file = std::string("zv") + name + ".so";
    lib.handle = ::dlopen(file.c_str(), RTLD_NOW);
    if (!lib.handle) lib.error = "can't load shared library";
    return lib;
}

void* library_symbol(const Library& library, const char* symbol) {
    if (!library.handle) return nullptr;
    ::dlerror();
    void* address = ::dlsym(library.handle, symbol);
    // A symbol's address may itself be null, so dlerror, cleared beforehand, decides.
    return ::dlerror() ? nullptr : address;
}

void unload_library(Library& library) {
    if (library.handle) ::dlclose(library.handle);
    library.handle = nullptr;
}

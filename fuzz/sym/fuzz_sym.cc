// Any bytes in any format: loading never fails on content, and whatever is
// taken is sorted both ways and found again by name.
#include "sym/sym_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const char* const formats[] = {
    "arm",    "ksyms", "ksyms_R",    "ksyms_Rsmp_", "ksyms_R2gig_", "ksyms_Rsmp2gig_",
    "aix_nm", "map",   "nw_wc_code", "nw_wc_data",  "nw_nw_code",   "nw_nw_data",
    "l80",    "noi"};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte picks one of 14 formats by remainder, so 16 gives index 2, ksyms_R; the rest
    // is the file's content.
    const char* format = formats[data[0] % (sizeof formats / sizeof formats[0])];
    // With no content left, /dev/null serves as the empty file, since fmemopen may refuse a length
    // of zero.
    std::FILE* f = size > 1 ? fmemopen(const_cast<uint8_t*>(data + 1), size - 1, "r")
                            : std::fopen("/dev/null", "r");
    if (!f) return 0;
    SymTable table;
    if (!table.load_symbols(f, format, data[0])) std::abort();
    std::fclose(f);
    for (int32_t i = 0; i < table.count(); ++i) {
        const SymEntry& e = table.by_name(i);
        if (std::strlen(e.name) > sym_name_max) std::abort();
        // Only a strictly greater predecessor aborts, so equal names may stand side by side.
        if (i > 0 && std::strcmp(table.by_name(i - 1).name, e.name) > 0) std::abort();
        if (i > 0 && table.by_address(i - 1).address > table.by_address(i).address) std::abort();
        uint64_t address = 0;
        // The address found is not compared with e.address, because entries with equal names can
        // have different ones.
        if (!table.find_by_name(e.name, address)) std::abort();
        const char* name = nullptr;
        uint64_t offset = 0;
        if (!table.find_by_address(e.address, name, offset) || offset != 0) std::abort();
    }
    return 0;
}

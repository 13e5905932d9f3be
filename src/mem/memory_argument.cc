// Memory arguments of the command line: file[@addr] and name![args[@addr]].

#include "base/number_text.h"
#include "base/words.h"
#include "mem/address_space.h"
#include "mem/mem_section_ext.h"
#include "mem/mem_section_file.h"

#include <cstring>
#include <string>

namespace {
// The first whitespace-delimited word of `text`, "0" when there is none.
std::string first_word_or_zero(const char* text) {
    std::string word = first_word(text);
    return word.empty() ? "0" : word;
}

// The address after the first '@' of `text`, from `text` on; 0 without one.
uint64_t address_after_at(const char* at) {
    return at ? read_number(first_word_or_zero(at + 1).c_str()) : 0;
}
} // namespace

bool AddressSpace::add_memory_argument(const char* text, SharedStr& message) {
    if (text[0] == '!') {
        message = msg_missing_extension_name;
        return false;
    }
    MemSection* section;
    if (const char* bang = std::strchr(text, '!')) {
        std::string name(text, bang);
        const char* rest = bang + 1;
        const char* at = std::strchr(rest, '@');
        std::string args = at ? std::string(rest, at) : std::string(rest);
        section = new MemSectionExt(name.c_str(), args.c_str(), address_after_at(at));
    } else {
        const char* at = std::strchr(text, '@');
        std::string path = at ? std::string(text, at) : std::string(text);
        section = new MemSectionFile(path.c_str(), address_after_at(at));
    }
    if (const char* failed = section->error_message()) {
        message = failed;
        delete section;
        return false;
    }
    sections.append(section);
    return true;
}

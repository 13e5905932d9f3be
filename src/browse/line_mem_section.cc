/*
 * Names a memory section and runs its save and options keys. Both keys count as handled even when
 * the user aborts or the action fails, so neither reaches the base class.
 */
#include "browse/line_mem_section.h"

#include "mem/mem_section.h"
#include "tui/prompts.h"
#include "tui/save_asking.h"
#include "tui/screen.h"

#include <string>

namespace {
constexpr int options_max = 100;
} // namespace

SharedStr LineMemSection::text() const {
    std::string shown = section->name();
    if (section->is_modified()) shown += " - unsaved changes";
    return SharedStr(shown.c_str());
}

int32_t LineMemSection::handle_key(int key) {
    if (key == 'W') {
        // A true result means there was nothing to save.
        if (save_section_asking(*section)) show_status("no unsaved changes to memory section");
        return 1;
    }
    if (key == 'o') {
        char answer[options_max + 1];
        if (!prompt_text("options: ", answer, options_max)) {
            show_status("aborted");
            return 1;
        }
        SharedStr message;
        // The message is shown only when the options are refused.
        if (!section->set_options(answer, message)) show_status(message.c_str());
        return 1;
    }
    return Line::handle_key(key);
}

/*
 * Writes a 64-bit value in the form picked at a status-line prompt and remembers that form for the
 * next question. The text is built separately from the asking, so it can be had without a screen.
 * Octal, decimal and hex add a negative reading when the top bit is set.
 */
#include "tui/show_as.h"

#include "base/number_text.h"
#include "base/settings.h"
#include "sym/sym_table.h"
#include "tui/prompts.h"
#include "tui/screen.h"

namespace {

std::string formatted(char* (*format)(char*, uint64_t, unsigned), uint64_t value, unsigned bits) {
    char buf[80];
    // The formatter returns the end of what it wrote, so the string is built from that range. 80
    // characters hold 64 binary digits with room for a prefix.
    return std::string(buf, format(buf, value, bits));
}

std::string decimal(uint64_t value) {
    char buf[24];
    return std::string(buf, format_decimal(buf, value));
}

// ", -" and the magnitude, for the forms that add the negative reading.
std::string negative_reading(uint64_t value, std::string (*write)(uint64_t)) {
    if (int64_t(value) >= 0) return "";
    // Unsigned subtraction gives the magnitude even for the lowest 64-bit value, where signed
    // negation would overflow.
    return ", -" + write(0 - value);
}

std::string octal(uint64_t v) {
    return formatted(format_octal, v, 64);
}
std::string hex(uint64_t v) {
    return formatted(format_hex, v, 64);
}

} // namespace

// Returned by reference so that show_as can store the user's choice through it.
ShowAsForm& remembered_show_as() {
    static ShowAsForm form = ShowAsForm::decimal;
    return form;
}

std::string address_text(uint64_t address) {
    return formatted(format_hex, address, settings().address_bits);
}

std::string show_as_text(ShowAsForm form, const char* label, uint64_t v) {
    std::string text = std::string(label) + " ";
    switch (form) {
    case ShowAsForm::sbinary: {
        const bool positive = int64_t(v) > 0;
        text += positive ? '+' : '-';
        text += formatted(format_binary, positive ? v : 0 - v, 64);
        break;
    }
    case ShowAsForm::ubinary:
        text += formatted(format_binary, v, 64);
        break;
    case ShowAsForm::octal:
        text += octal(v) + negative_reading(v, octal);
        break;
    case ShowAsForm::decimal:
        // With all 64 bits set, this reads "18446744073709551615, -1" after the label.
        text += decimal(v) + negative_reading(v, decimal);
        break;
    case ShowAsForm::hex:
        text += hex(v) + negative_reading(v, hex);
        break;
    case ShowAsForm::symbolic: {
        text += address_text(v);
        const char* name = nullptr;
        uint64_t offset = 0;
        // A known address is followed by the symbol's name, and by "+" and the offset unless it is
        // exactly at the symbol.
        if (sym_table().find_by_address(v, name, offset)) {
            text += ", ";
            text += name;
            if (offset != 0) {
                text += '+';
                text += address_text(offset);
            }
        }
        break;
    }
    }
    return text;
}

int show_as(const char* label, uint64_t value) {
    // The remembered form is passed as a starting index, so the options must stay in the order of
    // the enum.
    ChoiceOption options[] = {
        {"sbinary", int(ShowAsForm::sbinary)}, {"ubinary", int(ShowAsForm::ubinary)},
        {"octal", int(ShowAsForm::octal)},     {"decimal", int(ShowAsForm::decimal)},
        {"hex", int(ShowAsForm::hex)},         {"symbolic", int(ShowAsForm::symbolic)},
    };
    int chosen = 0;
    // prompt_choice draws at the write position, which must be the start of the status line.
    move_to_row(2);
    if (!prompt_choice("show as: ", options, 6, int(remembered_show_as()), chosen)) {
        // Esc leaves the remembered form as it was.
        show_status("aborted");
        return 0;
    }
    remembered_show_as() = ShowAsForm(options[chosen].value);
    show_status(show_as_text(remembered_show_as(), label, value).c_str());
    return 1;
}

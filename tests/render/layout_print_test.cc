// Values of fields whose layout follows the data, as print-outs show them:
// absent fields, fields that can't be laid out, arrays from the data.

#include "render_fixture.h"

#include "expr/instance_layout.h"

#include <cstdlib>

namespace {

// Bytes from hexadecimal pairs separated by spaces.
std::vector<uint8_t> hex_bytes(const char* text) {
    std::vector<uint8_t> out;
    for (const char* p = text; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        // The terminating zero makes strtoul stop after two digits. Digits must come in whole
        // pairs, because p moves on by two and a single one at the end would carry it past the end
        // of the text.
        const char pair[3] = {p[0], p[1], 0};
        out.push_back(uint8_t(std::strtoul(pair, nullptr, 16)));
        p += 2;
    }
    return out;
}

struct PrintCase {
    const char* defs;
    const char* bytes;
    const char* field; // null: the whole instance
    const char* expected;
};

// One length byte followed by that many data bytes, so 02 bb cc is a record of three bytes.
const char records[] = R"(def r { n8 "len"; buf "len" hex "data"; } )";

class LayoutPrintTest : public RenderTest {
  protected:
    // The field's value in the layout of the instance of d at `base`.
    static std::string laid_out(const char* field, uint64_t base, uint32_t depth) {
        const Field& f = field_of("d", field);
        // Declared before the layout, the scope is also destroyed after it.
        LayoutScope scope;
        auto layout = instance_layout(*find_def("d"), base);
        const FieldPlace* place = layout->place(f);
        // No case expects this text, so a field without a place fails the comparison. An absent
        // field does have a place and is written as absent.
        if (!place) return "no place";
        TextOut out;
        write_value(f, out, *place, base, depth);
        return std::string(out.view());
    }
};

TEST_F(LayoutPrintTest, ValuesAndInstances) {
    const PrintCase cases[] = {
        {R"(def d { n8 "k"; n16 if "k" "opt"; n8 "z"; })", "00 7a", "opt", "absent"},
        {R"(def d { n8 "k"; n16 if "k" "opt"; n8 "z"; })", "00 7a", nullptr, "{0x00,0x7a}"},
        {R"(def d { n8 "k"; n16 if "k" "opt"; n8 "z"; })", "01 34 12 7a", nullptr,
         "{0x01,0x1234,0x7a}"},
        {R"(def d { n8 "n"; n8 count "n" "a"; n8 "z"; })", "02 11 22 7a", "a", "[0x11,0x22]"},
        {R"(def d { n8 "n"; n8 count "n" "a"; n8 "z"; })", "00 7a", "a", "[]"},
        {R"(def d { n8 "n"; n8 count "nosuch" "a"; n8 "z"; })", "02", "a", "???"},
        {R"(def d { n8 "n"; n8 count "nosuch" "a"; n8 "z"; })", "02", nullptr, "{0x02,???,???}"},
        // Elements past the data.
        {R"(def d { n8 "n"; n8 count "n" "a"; })", "03 11", "a", "[0x11,???,???]"},
        {R"(def d { n8 "len"; buf "len" asc "s"; n8 "z"; })", "02 68 69 7a", "s", "\"hi\""},
        {"def d { buf 5 r \"recs\"; n8 \"z\"; }", "01 aa 02 bb cc 7a", "recs",
         "[{0x01,@aa},{0x02,@bbcc}]"},
        {R"(def d { r while "[n8 .] != 0" "recs"; n8 "z"; })", "01 aa 00", nullptr,
         "{[{0x01,@aa}],0x00}"},
        {R"(def d { n8 "h"; 2 r "arr"; n8 "z"; })", "00 01 aa 00 7a", nullptr,
         "{0x00,[{0x01,@aa},{0x00,@}],0x7a}"},
    };
    for (const PrintCase& c : cases) {
        reset_def_tables();
        address_space().destroy_all();
        parse(std::string(records) + c.defs);
        place(0x1000, hex_bytes(c.bytes));
        // An instance uses up one level of depth itself, so 3 shows its members as deep as 2 shows
        // a single field.
        const std::string shown = c.field ? laid_out(c.field, 0x1000, 2) : instance("d", 0x1000, 3);
        EXPECT_EQ(shown, c.expected) << c.defs << " " << (c.field ? c.field : "");
    }
}

} // namespace

#include "render_fixture.h"

#include "support/temp_path.h"
#include "sym/sym_table.h"

#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

struct Case {
    const char* decl;
    std::vector<uint8_t> bytes;
    const char* expected;
};

} // namespace

TEST_F(RenderTest, NumbersInEveryDisplayMode) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const Case cases[] = {
        {"n8 asc", {0x0a}, "'.'"},
        {"n24 asc", {0x41, 0x42, 0x43}, "'CBA'"},
        {"n32 be asc", {0x41, 0x42, 0x43, 0x44}, "'ABCD'"},
        {"n32 asc", {0x44, 0x43, 0x42, 0x41}, "'ABCD'"},
        {"n16 be ebc", {0xc1, 0xf0}, "'A0'"},
        {"n16 ebc", {0x41, 0x4f}, "'|.'"},
        {"n32 signed dec", {0xfe, 0xff, 0xff, 0xff}, "-2"},
        {"n32 signed dec width 1", {0xfe, 0xff, 0xff, 0xff}, "<"},
        {"n64 signed dec", {0, 0, 0, 0, 0, 0, 0, 0x80}, "-9223372036854775808"},
        {"n16 be dec", {0x01, 0x02}, "258"},
        {"n8 signed hex", {0xff}, "-0x01"},
        {"n8 hex", {0xff}, "0xff"},
        {"n16 signed", {5, 0}, "+0x0005"},
        {"n8 dec width 3", {7}, "  7"},
        {"n16 dec width 3", {0x39, 0x30}, "<45"},
        {"n16 signed dec width 4", {0x39, 0x30}, "<345"},
        {"n8 bin", {5}, "0b00000101"},
        {"n16 oct", {8, 0}, "0o000010"},
        {"n8 bits 3:0 signed", {0xab}, "-0x5"},
        {"n8 bits 7:4", {0xab}, "0xa"},
        {"n8 bits 7:4 bin", {0xab}, "0b1010"},
        {"n32 hex width 5", {0x34, 0x12, 0, 0}, "0x00>"},
        {"n32 hex width 12", {0x34, 0x12, 0, 0}, "0x00001234  "},
        {"n32 time", {0, 0, 0, 0}, "Thu Jan  1 00:00:00 1970"},
        {"n64 time", {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f}, "0x7fffffffffffffff      "},
        {"n32 dec", {1, 2, 3}, "???"},
        {"n32 dec width 5", {1, 2, 3}, "???  "},
        {R"(expr "2 + 3" dec)", {}, "5"},
        {R"(expr "0x1ff" bits 7:0 signed dec)", {}, "-1"},
        {R"(expr "[n8 0x5000]")", {}, "???"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.decl, c.bytes), c.expected) << c.decl;
}

TEST_F(RenderTest, MappedNamesWithAndWithoutBars) {
    const char* maps = R"(map rw { "READ" 1 : 1 "WRITE" 2 : 2 "GONE" suppress 4 : 4 }
                          map zero { "NONE" 0 "LOW" 3 : 3 "ONE" 1 : 1 })";
    const Case cases[] = {
        {"n8 map rw", {3}, "READ|WRITE"},
        {"n8 map rw", {7}, "READ|WRITE|0x4"},
        {"n8 map rw", {0}, "0"},
        {"n8 map rw", {8}, "0x8"},
        {"n8 map zero", {0}, "NONE"},
        {"n8 map zero", {3}, "LOW|ONE"},
        {"n8 map zero", {0x13}, "LOW|ONE|0x10"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.decl, c.bytes, maps), c.expected) << c.decl;
    settings().show_map_bars = false;
    EXPECT_EQ(shown("n8 map rw", {3}, maps), "READWRITE");
    EXPECT_EQ(shown("n8 map rw", {7}, maps), "READWRITE0x4");
}

TEST_F(RenderTest, BuffersAsTextAndHex) {
    const std::vector<uint8_t> abzc = {'A', 'B', 0, 'C'};
    const Case cases[] = {
        {"buf 4 asc zterm", abzc, R"("AB" z)"},
        {"buf 4 asc", abzc, R"("AB.C")"},
        {"buf 4", abzc, "@41420043"},
        {"buf 4 zterm", abzc, "@4142 z"},
        {"buf 3 ebc", {0xc1, 0x40, 0x41}, R"("A .")"},
        {"buf 0 asc", {}, R"("")"},
        {"buf 0", {}, "@"},
        {"buf 6 asc", {'A', 'B'}, R"("AB???)"},
        {"buf 6", {'A', 'B'}, "@4142???"},
        {"buf 6 asc width 4", {'A', 'B'}, R"("AB>)"},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(c.decl, c.bytes), c.expected) << c.decl;
}

TEST_F(RenderTest, LongBuffersAreCutAtTheirCaps) {
    std::vector<uint8_t> bytes(600, 'x');
    EXPECT_EQ(shown("buf 600 asc", bytes), '"' + std::string(498, 'x') + '"');
    std::string hex = "@";
    for (int i = 0; i < 249; ++i) hex += "78";
    EXPECT_EQ(shown("buf 600", bytes), hex);
}

TEST_F(RenderTest, ArraysInBrackets) {
    std::vector<uint8_t> ones(300, 1);
    std::string expected = "[1";
    for (int i = 1; i < 250; ++i) expected += ",1";
    EXPECT_EQ(shown("300 n8 dec", ones), expected + "]");

    parse(R"(def a { 0 n8 "none"; 3 n8 dec width 2 "w"; 4 n16 be signed dec "d";
                     2 n8 dec "short"; })");
    place(0, {1, 2, 3, 0, 1, 0, 2, 0xff, 0xfd, 0xff, 0xfc, 9});
    EXPECT_EQ(value("a", "none", 0, 1), "[]");
    EXPECT_EQ(value("a", "w", 0, 1), "[ 1, 2, 3]");
    EXPECT_EQ(value("a", "d", 0, 1), "[+1,+2,-3,-4]");
    EXPECT_EQ(value("a", "d", 0, 0), "4 n16 be signed dec");
    EXPECT_EQ(value("a", "short", 0, 1), "[9,???]");
}

TEST_F(RenderTest, InstancesAndPointersAtEveryDepth) {
    parse(R"(def pair { n16 dec "a"; n16 hex ptr pair "b"; }
             def hold { pair "p"; 2 pair "two"; n8 ptr nosuch "lost"; n8 ptr pair null "z"; })");
    place(0, {3, 0, 0, 0});
    EXPECT_EQ(instance("pair", 0, 2), "{3,0x0000->pair}");
    EXPECT_EQ(instance("pair", 0, 0), "pair");
    place(0x100, {5, 0, 0, 0});
    place(0x10, {3, 0, 0, 1});
    EXPECT_EQ(instance("pair", 0x10, 2), "{3,0x0100->{5,0x0000->pair}}");
    EXPECT_EQ(instance("pair", 0x10, 3), "{3,0x0100->{5,0x0000->pair}}");
    settings().show_pointer_values = false;
    EXPECT_EQ(instance("pair", 0x10, 2), "{3,->{5,->pair}}");
    settings().show_pointer_values = true;

    // hold at 0x200: p = {7, 0x10}, two = {1,0},{2,0}, lost = 1, z = 0 (null: followed to 0).
    place(0x200, {7, 0, 0x10, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0});
    EXPECT_EQ(value("hold", "p", 0x200, 1), "{7,0x0010->pair}");
    EXPECT_EQ(value("hold", "p", 0x200, 2), "{7,0x0010->{3,0x0100->pair}}");
    EXPECT_EQ(value("hold", "two", 0x200, 2), "[{1,0x0000->pair},{2,0x0000->pair}]");
    EXPECT_EQ(value("hold", "lost", 0x200, 1), "0x01->nosuch?");
    EXPECT_EQ(value("hold", "lost", 0x200, 0), "0x01->nosuch");
    EXPECT_EQ(value("hold", "z", 0x200, 1), "0x00->{3,0x0000->pair}");
    EXPECT_EQ(instance("hold", 0x200, 1), "{pair,2 pair,0x01->nosuch,0x00->pair}");
}

TEST_F(RenderTest, PointerTargetsFollowTheirArithmetic) {
    parse(R"(def rec { n8 dec "x"; n8 dec "y"; }
             def p { n8 ptr rec mul add 0x10 "i"; n8 dec width 6 ptr rec "w"; })");
    place(0, {3, 0x16});
    place(0x16, {4, 5});
    EXPECT_EQ(value("p", "i", 0, 1), "0x03->{4,5}");
    // dec is not right-aligned on a pointer; the element width still applies.
    EXPECT_EQ(value("p", "w", 0, 0), "22->r>");
    EXPECT_EQ(value("p", "w", 0, 1), "22->{>");
}

TEST_F(RenderTest, InstancesLeaveOutSuppressedAndInvalidMembers) {
    std::string many = "def wide {";
    for (int i = 0; i < 300; ++i) many += "\n n8 dec \"f" + std::to_string(i) + "\";";
    parse(many + " }");
    parse(R"(def quiet { n8 suppress "a"; n8 suppress "b"; }
             def checked { n8 dec valid "0" "no"; n8 dec valid "nosuch" "bad"; n8 dec "yes";
                           n8 dec valid ". == 0x13" "here"; n8 dec suppress valid "1" "hid"; })");
    place(0x10, std::vector<uint8_t>(300, 1));
    std::string expected = "{1";
    for (int i = 1; i < 250; ++i) expected += ",1";
    EXPECT_EQ(instance("wide", 0x10, 1), expected + "}");
    EXPECT_EQ(instance("quiet", 0x10, 1), "{}");
    EXPECT_EQ(instance("checked", 0x10, 1), "{1,1}");
}

class SymbolicTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        ASSERT_TRUE(sym_table().add_symbol(0x10000, "func"));
        ASSERT_TRUE(sym_table().add_symbol(0x10100, "bridge"));
        ASSERT_TRUE(sym_table().add_symbol(0x20000, "real"));
    }
    static std::string symbolic(uint64_t address) {
        TextOut out;
        write_symbolic(out, address);
        return std::string(out.view());
    }
    // Little-endian 32-bit words.
    static std::vector<uint8_t> words(std::initializer_list<uint32_t> ws, bool be = false) {
        std::vector<uint8_t> bytes;
        for (uint32_t w : ws)
            for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(w >> 8 * (be ? 3 - i : i)));
        return bytes;
    }
    std::string code(const char* decl, uint32_t v) {
        reset_def_tables();
        parse(std::string("def c { ") + decl + " \"v\"; }");
        place(0, words({v}));
        return value("c", "v", 0, 1);
    }
};

TEST_F(SymbolicTest, SymbolPlusOffsetOrPlainAddress) {
    EXPECT_EQ(symbolic(0x10010), "func+0x00000010");
    EXPECT_EQ(symbolic(0x10000), "func");
    EXPECT_EQ(symbolic(0x100), "0x00000100");
    settings().set_address_bits(16);
    EXPECT_EQ(symbolic(0x10110), "bridge+0x0010");
    settings().set_address_bits(32);
    place(0x1000, words({0x20004}));
    EXPECT_EQ(shown("n32 sym", words({0x20004})), "real+0x00000004");
}

TEST_F(SymbolicTest, LongJumpsThroughBranchesAndVeneers) {
    const uint32_t nop = 0xE1A00000, ldr_pc = 0xE51FF004;
    const uint32_t branch_to_bridge = 0xEA00003E; // 0x10000 + 8 + 4 * 0x3e
    const uint32_t branch_back = 0xEAFFFFBE;      // 0x10100 + 8 - 4 * 0x42
    struct LjCase {
        uint32_t at_func[2];
        uint32_t at_bridge[2];
        uint32_t v;
        const char* short_form;
        const char* long_form;
    };
    const LjCase cases[] = {
        {{nop, 0}, {nop, 0}, 0x10000, "func", "func"},
        {{ldr_pc, 0x20000}, {nop, 0}, 0x10000, "real", "func=>real"},
        {{branch_to_bridge, 0},
         {ldr_pc, 0x20008},
         0x10000,
         "real+0x00000008",
         "func=>bridge=>real+0x00000008"},
        {{branch_to_bridge, 0}, {nop, 0}, 0x10000, "func", "func"},
        {{ldr_pc, 0x20000}, {branch_back, 0}, 0x10100, "real", "bridge=>func=>real"},
        {{nop, 0}, {nop, 0}, 0x30000, "real+0x00010000", "real+0x00010000"}, // unreadable
    };
    for (bool be : {false, true}) {
        for (const LjCase& c : cases) {
            address_space().destroy_all();
            place(0x10000, words({c.at_func[0], c.at_func[1]}, be));
            place(0x10100, words({c.at_bridge[0], c.at_bridge[1]}, be));
            const char* decl = be ? "n32 be sym code lj" : "n32 sym code lj";
            settings().lj_long_form = false;
            EXPECT_EQ(code(decl, be ? __builtin_bswap32(c.v) : c.v), c.short_form) << c.v;
            settings().lj_long_form = true;
            EXPECT_EQ(code(decl, be ? __builtin_bswap32(c.v) : c.v), c.long_form) << c.v;
        }
    }
    // A signed field reads the code words unextended.
    address_space().destroy_all();
    place(0x10000, words({ldr_pc, 0x20000}));
    settings().lj_long_form = false;
    EXPECT_EQ(code("n32 signed sym code lj", 0x10000), "real");
}

TEST_F(SymbolicTest, GlueReadsTheCodeAddressFromMemory) {
    place(0x30000, words({0x10010}));
    EXPECT_EQ(code("n32 sym code glue", 0x30000), "func+0x00000010");
    EXPECT_EQ(code("n32 sym code glue", 0x40000), "???");
    EXPECT_EQ(code("n32 sym code", 0x10004), "func+0x00000004");
    EXPECT_EQ(shown(R"(expr "0x10000" sym code glue)", {}), "func");
}

TEST_F(RenderTest, BuffersReadFromAFileSection) {
    auto path = temp_template("zvrendertest");
    int fd = ::mkstemp(path.data());
    ASSERT_GE(fd, 0);
    const char bytes[] = "ABCD\0EF";
    ASSERT_EQ(::write(fd, bytes, 7), 7);
    ::close(fd);
    SharedStr message;
    ASSERT_TRUE(
        address_space().add_memory_argument((std::string(path.data()) + "@0x100").c_str(), message))
        << message.c_str();
    parse(R"(def f union { buf 9 asc "t"; buf 9 "h"; buf 9 asc zterm "z"; })");
    EXPECT_EQ(value("f", "t", 0x100, 1), R"("ABCD.EF???)");
    EXPECT_EQ(value("f", "h", 0x100, 1), "@41424344004546???");
    EXPECT_EQ(value("f", "z", 0x100, 1), R"("ABCD" z)");
    ::unlink(path.data());
}

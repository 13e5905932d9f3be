// Per-instance layouts: definitions and bytes in, the place of every field,
// the instance's size and why a walk stopped out.

#include "memory_fixture.h"

#include "defs/parser.h"
#include "expr/instance_layout.h"

#include <cstdio>
#include <string>

namespace {

constexpr uint64_t base = 0x1000;

std::string hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(v));
    return text;
}

std::string trimmed(const SharedStr& name) {
    std::string s = name.c_str();
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// "name+offset*count=extent" per field (offsets from the instance, in hex),
// element offsets and sizes in braces where they vary, "..." when the walk
// was capped, "!0" for a record of size 0, "-" for absent, "?" for failed;
// then "|size" and ":message".
std::string describe(const InstanceLayout& l) {
    std::string s;
    for (std::size_t i = 0; i < l.fields.size(); ++i) {
        const FieldPlace& p = l.places[i];
        if (i != 0) s += ' ';
        s += trimmed(l.fields[i]->name);
        if (p.failed) {
            s += '?';
            continue;
        }
        if (!p.present) {
            s += '-';
            continue;
        }
        s += '+' + hex(p.address - l.address) + '*' + hex(p.count);
        if (!p.starts.empty()) {
            s += '{';
            for (std::size_t e = 0; e < p.starts.size() && e < 4; ++e) {
                if (e != 0) s += ',';
                s += '+' + hex(p.starts[e] - l.address) + ':' + hex(p.sizes[e]);
            }
            if (p.starts.size() > 4) s += ",..";
            s += '}';
        }
        s += '=' + hex(p.extent);
        if (p.more) s += "...";
        if (p.note) s += "!0";
        if (p.order != ByteOrder::as_field) s += p.order == ByteOrder::big ? "B" : "L";
    }
    s += " |" + hex(l.size);
    if (!l.message.empty()) s += " :" + l.message;
    return s;
}

class LayoutTest : public ExprTest {
  protected:
    void SetUp() override {
        ExprTest::SetUp();
        settings().set_address_bits(64);
    }
    void parse(const std::string& text) {
        Parser p{std::string_view(text)};
        ASSERT_TRUE(p.parse_file()) << text << "\n" << p.messages();
    }
    const Defn& def(const char* name) {
        const Defn* d = find_def(name);
        EXPECT_NE(d, nullptr) << name;
        static const Defn none("none");
        return d ? *d : none;
    }
};

struct LayoutCase {
    const char* name;
    const char* defs;
    const char* bytes; // at the instance's address
    const char* expect;
    uint64_t address = base;
};

// A byte string of n copies of one byte, as hex_bytes reads it.
std::string repeated(const char* pair, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += pair;
    return s;
}

const LayoutCase layout_cases[] = {
    // Counts from the data.
    {"Count0", "def d { n8 \"n\"; n16 count \"n\" \"a\"; n8 \"z\"; }", "00 11",
     "n+0*1=1 a+1*0=0 z+1*1=1 |2"},
    {"Count1", "def d { n8 \"n\"; n16 count \"n\" \"a\"; n8 \"z\"; }", "01 11 22 33",
     "n+0*1=1 a+1*1=2 z+3*1=1 |4"},
    {"CountMany", "def d { n8 \"n\"; n16 count \"n\" \"a\"; n8 \"z\"; }", "03",
     "n+0*1=1 a+1*3=6 z+7*1=1 |8"},
    {"CountFails", "def d { n8 \"n\"; n16 count \"nosuch\" \"a\"; n8 \"z\"; }", "03",
     "n+0*1=1 a? z? |1 :nosuch is not valid"},
    {"CountTimesSizePasses2To64", "def d { n8 \"n\"; n64 count \"n << 61\" \"a\"; n8 \"z\"; }",
     "01", "n+0*1=1 a? z? |1 :the layout passes the end of the address space"},
    {"HugeFixedCountIsOneProduct", "def d { n8 \"n\"; n32 count \"n << 32\" \"a\"; n8 \"z\"; }",
     "01", "n+0*1=1 a+1*100000000=400000000 z+400000001*1=1 |400000002"},
    {"CountPassesTheAddressSpace", "def d { n8 \"n\"; n16 count \"n\" \"a\"; n8 \"z\"; }", "ff",
     "n+0*1=1 a? z? |1 :the layout passes the end of the address space", 0xffffffffffffff00},
    // Buffer lengths from the data.
    {"BufText", "def d { n8 \"len\"; buf \"len\" asc \"s\"; n8 \"z\"; }", "03 61 62 63 7a",
     "len+0*1=1 s+1*1=3 z+4*1=1 |5"},
    {"BufTextZero", "def d { n8 \"len\"; buf \"len\" asc \"s\"; n8 \"z\"; }", "00 7a",
     "len+0*1=1 s+1*1=0 z+1*1=1 |2"},
    // Presence: a layout switch in a union with a raw buf under typed views.
    {"UnionIfFirstView",
     "def w { n32 \"a\"; n32 \"b\"; } def d { n8 \"kind\"; union { buf 4 \"raw\"; "
     "w if \"kind == 1\" \"two\"; n16 if \"kind == 2\" \"half\"; } n8 \"z\"; }",
     "01", "kind+0*1=1 raw+1*1=4 two+1*1=8 half- z+9*1=1 |a"},
    {"UnionIfSecondView",
     "def w { n32 \"a\"; n32 \"b\"; } def d { n8 \"kind\"; union { buf 4 \"raw\"; "
     "w if \"kind == 1\" \"two\"; n16 if \"kind == 2\" \"half\"; } n8 \"z\"; }",
     "02", "kind+0*1=1 raw+1*1=4 two- half+1*1=2 z+5*1=1 |6"},
    {"UnionIfNoView",
     "def w { n32 \"a\"; n32 \"b\"; } def d { n8 \"kind\"; union { n8 \"raw\"; "
     "w if \"kind == 1\" \"two\"; } n8 \"z\"; }",
     "00", "kind+0*1=1 raw+1*1=1 two- z+2*1=1 |3"},
    // while: elements while the text at the next element is non-zero.
    {"WhileStops", "def d { n8 while \"[n8 .] != 0\" \"s\"; n8 \"z\"; }", "05 06 00",
     "s+0*2=2 z+2*1=1 |3"},
    {"WhileNone", "def d { n8 while \"[n8 .] != 0\" \"s\"; n8 \"z\"; }", "00",
     "s+0*0=0 z+0*1=1 |1"},
    {"WhileOfRecords",
     "def r { n8 \"len\"; buf \"len\" \"data\"; } "
     "def d { r while \"[n8 .] != 0\" \"recs\"; n8 \"z\"; }",
     "01 aa 02 bb cc 00", "recs+0*2{+0:2,+2:3}=5 z+5*1=1 |6"},
    {"WhileRecordOfSize0",
     "def e { buf \"[n8 .]\" \"b\"; } def d { e while \"1\" \"recs\"; n8 \"z\"; }", "02 aa 00 7a",
     "recs+0*1{+0:2}=2!0 z+2*1=1 |3"},
    {"WhileCap", "def d { n8 while \"1\" \"s\"; n8 \"z\"; }", "00",
     "s+0*10000{+0:1,+1:1,+2:1,+3:1,..}=10000... z? |10000 :more than 65536 elements"},
    // buf N D: records filling a buffer whose extent stays N.
    {"RecordsFillExactly",
     "def r { n8 \"len\"; buf \"len\" \"data\"; } def d { buf 6 r \"recs\"; n8 \"z\"; }",
     "01 aa 02 bb cc 00 7a", "recs+0*3{+0:2,+2:3,+5:1}=6 z+6*1=1 |7"},
    {"RecordsLastOverruns",
     "def r { n8 \"len\"; buf \"len\" \"data\"; } def d { buf 6 r \"recs\"; n8 \"z\"; }",
     "01 aa 04 bb cc dd ee 7a", "recs+0*2{+0:2,+2:5}=6 z+6*1=1 |7"},
    {"RecordsOfSize0", "def e { buf \"[n8 .]\" \"b\"; } def d { buf 4 e \"recs\"; n8 \"z\"; }",
     "02 aa 00 00 7a", "recs+0*1{+0:2}=4!0 z+4*1=1 |5"},
    {"RecordsLengthText",
     "def r { n8 \"len\"; buf \"len\" \"data\"; } "
     "def d { n8 \"n\"; buf \"n\" r \"recs\"; n8 \"z\"; }",
     "03 01 aa 00 7a", "n+0*1=1 recs+1*2{+1:2,+3:1}=3 z+4*1=1 |5"},
    {"RecordsCapKeepsTheExtent", "def f { n8 \"x\"; } def d { buf 0x10001 f \"recs\"; n8 \"z\"; }",
     "00", "recs+0*10000{+0:1,+1:1,+2:1,+3:1,..}=10001... z+10001*1=1 |10002"},
    {"RecordsLengthFails",
     "def r { n8 \"len\"; } def d { n8 \"n\"; buf \"nosuch\" r \"recs\"; n8 \"z\"; }", "03",
     "n+0*1=1 recs? z? |1 :nosuch is not valid"},
    // A record that fails ends the records; the buffer's extent still holds.
    {"RecordFails",
     "def bad { n8 count \"nosuch\" \"x\"; } def d { n8 \"n\"; buf 4 bad \"recs\"; n8 \"z\"; }",
     "03", "n+0*1=1 recs+1*0=4!0 z+5*1=1 |6"},
    // The elements before the failing text stay; the fields after do not.
    {"WhileRunsOffTheData", "def d { n8 \"h\"; n8 while \"[n8 .] != 0\" \"s\"; n8 \"z\"; }",
     "01 05 06",
     "h+0*1=1 s+1*2{+1:1,+2:1}=2!0 z? |3 :unable to fetch from address in [ ] expression"},
    // addr: apart from the layout.
    {"Addr", "def d { n8 \"p\"; n16 addr \". + p\" \"far\"; n8 \"z\"; }", "04 7a 00 00 34 12",
     "p+0*1=1 far+4*1=2 z+1*1=1 |2"},
    {"AddrAbsent", "def d { n8 \"p\"; n16 addr \". + p\" if \"p > 8\" \"far\"; n8 \"z\"; }",
     "04 7a", "p+0*1=1 far- z+1*1=1 |2"},
    // Byte order from the instance: this def's numbers, not nested defs'.
    {"OrderBig",
     "def i { n16 \"x\"; } def d be \"[n8 .] == 0xfe\" { n8 \"m\"; n16 le \"v\"; i \"in\"; }", "fe",
     "m+0*1=1B v+1*1=2B in+3*1=2 |5"},
    {"OrderLeText", "def d le \"[n8 .] == 0xfe\" { n8 \"m\"; n16 \"v\"; }", "fe",
     "m+0*1=1L v+1*1=2L |3"},
    {"OrderLeTextZero", "def d le \"[n8 .] == 0xfe\" { n8 \"m\"; n16 \"v\"; }", "00",
     "m+0*1=1B v+1*1=2B |3"},
    {"OrderLittle",
     "def i { n16 \"x\"; } def d be \"[n8 .] == 0xfe\" { n8 \"m\"; n16 be \"v\"; i \"in\"; }", "ff",
     "m+0*1=1L v+1*1=2L in+3*1=2 |5"},
    {"OrderFails", "def d be \"nosuch\" { n8 \"m\"; }", "fe", "m? |0 :nosuch is not valid"},
    // A layout text may name only fields placed before it.
    {"LaterField", "def d { n8 count \"n\" \"a\"; n8 \"n\"; }", "02",
     "a? n? |0 :\"n\" from within def d comes later in the layout"},
    // Nested defs of varying size move the fields after them.
    {"NestedVarying",
     "def r { n8 \"len\"; buf \"len\" \"data\"; } "
     "def d { n8 \"h\"; r \"first\"; r \"second\"; n8 \"z\"; }",
     "00 02 aa bb 01 cc 7a", "h+0*1=1 first+1*1{+1:3}=3 second+4*1{+4:2}=2 z+6*1=1 |7"},
    {"ArrayOfVaryingRecords",
     "def r { n8 \"len\"; buf \"len\" \"data\"; } def d { 3 r \"arr\"; n8 \"z\"; }",
     "00 02 aa bb 01 cc 7a", "arr+0*3{+0:1,+1:3,+4:2}=6 z+6*1=1 |7"},
    // A record whose own walk was capped has no known end.
    {"NestedCapStopsTheOuterWalk",
     "def c { n8 while \"1\" \"s\"; } def d { 2 c \"arr\"; n8 \"z\"; }", "00",
     "arr+0*2{+0:10000}=10000... z? |10000 :more than 65536 elements"},
};

class LayoutCases : public LayoutTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutCases, PlacesFields) {
    const LayoutCase& c = GetParam();
    parse(c.defs);
    add_memory(c.address, c.bytes);
    LayoutScope scope;
    EXPECT_EQ(describe(*instance_layout(def("d"), c.address)), c.expect) << c.defs;
}

INSTANTIATE_TEST_SUITE_P(Layouts, LayoutCases, ::testing::ValuesIn(layout_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Texts evaluated with d as context at the instance's address: a value, or
// the message shown when they fail.
struct ValueCase {
    const char* name;
    const char* defs;
    const char* bytes;
    const char* text;
    uint64_t value;
    const char* message = nullptr;
};

const char absent_defs[] = "def w { n8 \"x\"; } def d { n8 \"k\"; w if \"k\" \"opt\"; "
                           "n8 if \"k\" count \"2\" \"arr\"; n8 \"z\"; }";
const char varying_defs[] = "def r { n8 \"len\"; buf \"len\" \"data\"; } "
                            "def d { n8 \"h\"; 3 r \"arr\"; n8 \"z\"; }";
const char static_defs[] =
    "def r { n8 \"len\"; buf \"len\" \"data\"; } def d { n8 \"n\"; n16 count \"n\" \"a\"; "
    "buf \"n\" \"b\"; n8 if \"n\" \"c\"; n8 addr \"n\" \"e\"; n8 while \"n\" \"f\"; "
    "buf 6 r \"recs\"; n8 \"z\"; }";
const char order_defs[] = "def i { n16 \"x\"; } def d be \"[n8 .] == 0xfe\" { n8 \"m\"; "
                          "n16 le \"v\"; i \"in\"; }";

const ValueCase value_cases[] = {
    // Absent fields read as 0, whatever follows them in the path.
    {"AbsentSubfield", absent_defs, "00 7a", "opt.x + 5", 5},
    {"AbsentElement", absent_defs, "00 7a", "arr[1] + z", 0x7a},
    {"AbsentPlain", absent_defs, "00 7a", "opt.x + arr", 0},
    {"PresentPaths", absent_defs, "01 11 22 33 7a", "opt.x + arr[1] + z", 0x11 + 0x33 + 0x7a},
    // Elements of varying size, each at its own address.
    {"VaryingElement", varying_defs, "00 00 02 aa bb 01 cc 7a", "arr[2].len", 1},
    {"VaryingElementLen", varying_defs, "00 00 02 aa bb 01 cc 7a", "arr[1].len + arr[2].len", 3},
    {"FieldAfterVarying", varying_defs, "00 00 02 aa bb 01 cc 7a", "z", 0x7a},
    {"PastTheElements", varying_defs, "00 00 02 aa bb 01 cc 7a", "arr[3].len", 0,
     "\"arr\" from within def d can't be evaluated"},
    {"NoElements",
     "def r { n8 \"len\"; buf \"len\" \"data\"; } def d { n8 \"h\"; r count \"h\" \"arr\"; }",
     "00 05", "arr[0].len", 0, "\"arr\" from within def d can't be evaluated"},
    {"NoRecords", "def r { n8 \"len\"; } def d { buf \"0\" r \"recs\"; n8 \"z\"; }", "05",
     "recs[0].len", 0, "\"recs\" from within def d can't be evaluated"},
    // The fixed part: every layout text taken as 0, buf N D taking N.
    {"StaticSize", static_defs, "", "sizeof d", 8},
    {"StaticOffsetOfRecords", static_defs, "", "offsetof d \"recs\"", 1},
    {"StaticOffsetAfterRecords", static_defs, "", "offsetof d \"z\"", 7},
    // Byte order of this def's numbers from the instance; nested defs keep
    // their own.
    {"OrderBig", order_defs, "fe 12 34 56 78", "v", 0x1234},
    {"OrderNestedKeepsItsOwn", order_defs, "fe 12 34 56 78", "in.x", 0x7856},
    {"OrderLittle", order_defs, "ff 12 34 56 78", "v", 0x3412},
};

class ValueCases : public LayoutTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ValueCases, Evaluate) {
    const ValueCase& c = GetParam();
    parse(c.defs);
    add_memory(base, c.bytes);
    uint64_t v = 0;
    const bool ok = eval(c.text, v, nullptr, &def("d"), base);
    if (c.message) {
        EXPECT_FALSE(ok) << c.text;
        EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    } else {
        EXPECT_TRUE(ok) << c.text << ": " << messages;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ValueCases, ::testing::ValuesIn(value_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// sizeof( address ): bytes readable from there on, across adjacent sections.
TEST_F(LayoutTest, SizeofAnAddressCountsReadableBytes) {
    add_memory(0x1000, repeated("00", 16).c_str());
    add_memory(0x1010, repeated("00", 16).c_str());
    add_memory(0x1040, repeated("00", 8).c_str());
    const struct {
        const char* text;
        uint64_t value;
    } cases[] = {
        {"sizeof(0x1000)", 32}, {"sizeof(0x1008)", 24}, {"sizeof(0x101f)", 1},
        {"sizeof(0x1020)", 0},  {"sizeof(0x1030)", 0},  {"sizeof(0x1040)", 8},
        {"sizeof(0x1048)", 0},  {"sizeof(0xfff)", 0},
    };
    for (const auto& c : cases) {
        uint64_t v = 99;
        EXPECT_TRUE(eval(c.text, v)) << c.text << ": " << messages;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

// Element layouts are bounded per outermost layout, not per array.
TEST_F(LayoutTest, ElementBudgetStopsTheWalk) {
    // Each c holds 50,000 one-byte elements and a zero; 30 of them are more
    // than 1,000,000 element layouts.
    std::vector<uint8_t> bytes(30 * 50001 + 1, 1);
    for (std::size_t i = 50000; i < bytes.size(); i += 50001) bytes[i] = 0;
    parse("def c { n8 while \"[n8 .] != 0\" \"s\"; n8 \"end\"; } "
          "def d { 30 c \"arr\"; n8 \"z\"; }");
    add_memory(base, bytes);
    {
        LayoutScope scope;
        auto l = instance_layout(def("d"), base);
        // The array keeps the elements laid out before the budget ran out.
        EXPECT_EQ(l->message, "too many elements to lay out");
        EXPECT_FALSE(l->places[0].failed);
        EXPECT_LT(l->places[0].count, 30u);
        EXPECT_TRUE(l->places[1].failed);
    }
    // Ten of them fit.
    parse("def e { 10 c \"arr\"; n8 \"z\"; }");
    LayoutScope scope;
    auto fits = instance_layout(def("e"), base);
    EXPECT_EQ(fits->message, "");
    EXPECT_EQ(fits->size, 10 * 50001 + 1);
}

// Defs nested in defs of varying layout: deep chains end with a message.
TEST_F(LayoutTest, NestingIsBounded) {
    std::string text = "def d0 { n8 if \"1\" \"x\"; } ";
    for (int i = 1; i <= 100; ++i)
        text += "def d" + std::to_string(i) + " { d" + std::to_string(i - 1) + " \"a\"; }\n";
    parse(text);
    add_memory(base, "07");
    LayoutScope scope;
    auto shallow = instance_layout(def("d10"), base);
    EXPECT_EQ(shallow->message, "");
    EXPECT_EQ(shallow->size, 1u);
    auto deep = instance_layout(def("d100"), base);
    EXPECT_EQ(deep->message, "instances nested too deeply");
    EXPECT_TRUE(deep->places[0].failed);
}

} // namespace

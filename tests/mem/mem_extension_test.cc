/*
 * Exercises memory sections supplied by shared libraries, named as library!argument@address. Each
 * library is held twice: zv loads and unloads it through add and refused, while a TestLibrary
 * handle keeps the same copy resident, so that its log and counters can be read even after zv has
 * let go. Counters therefore outlive a single load and are set to zero before they are checked.
 * The tests follow a library through loading, creating sections, access, flushing and removal, and
 * check at which step a failure stops and what still runs afterwards.
 */
#include "mem/mem_extension.h"

#include "mem/mem_section_ext.h"
#include "mem_fixture.h"

#include <string>

namespace {
class Extension : public MemTest {
  protected:
    MemSection* section(int i) { return address_space().sections.nth(i); }
    // Goes through the whole address space, so masking and the order of sections apply. A failed
    // read is recorded without ending the test, and the result is then 0.
    uint8_t byte_at(uint64_t address) {
        uint8_t b = 0;
        EXPECT_TRUE(address_space().fetch_byte(address, b)) << std::hex << address;
        return b;
    }
};

std::string log_of(const TestLibrary& lib) {
    auto log = lib.symbol<const char*()>("mx64_log");
    return log ? log() : "";
}

class Mx64 : public Extension {
  protected:
    void SetUp() override {
        Extension::SetUp();
        // Cleared after the base class has reset the process state, so whatever that reset makes
        // the library log is dropped too.
        auto clear = lib.symbol<void()>("mx64_log_clear");
        ASSERT_NE(clear, nullptr) << "zvmx64.so not found: run through ctest";
        clear();
        lib.counter("mx64_calls_32") = 0;
        lib.counter("mx64_terms") = 0;
    }
    // Built before SetUp and destroyed after TearDown, so the library stays resident while zv
    // unloads it.
    TestLibrary lib{"zvmx64.so"};
};

TEST_F(Mx64, OneLibraryForManySections) {
    add("mx64!16@0");
    // The argument ends at the space; the rest is not part of the section's name.
    add("mx64!32@0x1000 ignored");
    ASSERT_EQ(loaded_extensions().count(), 1);
    EXPECT_STREQ(section(0)->name(), "mx64!16");
    EXPECT_STREQ(section(1)->name(), "mx64!32");
    EXPECT_EQ(log_of(lib), "init;memacc;memacc_64;create_64(16,0x0);create_64(32,0x1000);");
    // A fresh section holds each byte's offset from its base: 0x1005 - 0x1000 = 5.
    EXPECT_EQ(byte_at(0x1005), 5);
    EXPECT_EQ(lib.counter("mx64_calls_32"), 0) << "the 64-bit entry points are preferred";
    // Both deletes must come before term, since a section's calls need its library to be still in
    // use. The log stays readable through the test's own handle.
    address_space().destroy_all();
    EXPECT_EQ(log_of(lib), "init;memacc;memacc_64;create_64(16,0x0);create_64(32,0x1000);"
                           "delete(0x0);delete(0x1000);term;")
        << "sections go before their extension";
}

TEST_F(Mx64, EmptyArgumentsAndSixtyFourBitAddresses) {
    // Under the default 32-bit mask a fetch of 0x12345678B would go to 0x2345678B and miss the
    // section.
    settings().set_address_bits(64);
    add("mx64!");
    add("mx64!4@0x123456789");
    EXPECT_STREQ(section(0)->name(), "mx64!");
    EXPECT_EQ(byte_at(0x12345678B), 2);
    ASSERT_TRUE(address_space().store_byte(0x12345678B, 0x99));
    EXPECT_EQ(byte_at(0x12345678B), 0x99);
}

TEST_F(Mx64, ModifiedFlushOptionsAndRefresh) {
    add("mx64!4@0x10");
    MemSection* s = section(0);
    EXPECT_FALSE(s->is_modified());
    uint8_t b;
    // Four bytes from 0x10 end at 0x13, so 0x14 is the first address outside. A refused store must
    // not mark the section as modified.
    EXPECT_FALSE(address_space().store_byte(0x14, 1)) << "outside: the library refuses";
    EXPECT_FALSE(s->is_modified());
    ASSERT_TRUE(address_space().store_byte(0x11, 0x77));
    EXPECT_TRUE(s->is_modified());

    SharedStr message;
    EXPECT_FALSE(s->set_options("bogus", message));
    EXPECT_STREQ(message.c_str(), "unknown option");
    // The library's next flush fails. The section has to stay modified, or the change would be
    // lost without a later save trying again.
    ASSERT_TRUE(s->set_options("failflush", message));
    EXPECT_FALSE(s->save());
    EXPECT_TRUE(s->is_modified());
    ASSERT_TRUE(s->set_options("okflush", message));
    EXPECT_TRUE(s->save());
    EXPECT_FALSE(s->is_modified());
    EXPECT_TRUE(s->save()) << "nothing to flush";

    address_space().refresh_all();
    ASSERT_TRUE(address_space().fetch_byte(0x10, b));
    EXPECT_EQ(b, 1) << "refresh changed byte 0";
    // The three entries must be adjacent, which also proves that the last save made no call: it
    // would have put another flush before refresh.
    EXPECT_NE(log_of(lib).find("flush(fail);flush;refresh;"), std::string::npos) << log_of(lib);
}

TEST_F(Extension, ThirtyTwoBitGroupOnly) {
    TestLibrary lib("zvmx32.so");
    // With 64 bits the address space does no cutting of its own. Under a 32-bit mask 0x100000013
    // would become 0x13 and succeed, hiding the section's own check.
    settings().set_address_bits(64);
    add("mx32!8@0x100000010");
    EXPECT_EQ(lib.counter("mx32_created_at"), 0x10) << "the address is cut to 32 bits";
    lib.counter("mx32_reads") = 0;
    EXPECT_EQ(byte_at(0x13), 3);
    uint8_t b;
    EXPECT_FALSE(address_space().fetch_byte(0x100000013, b));
    EXPECT_FALSE(address_space().store_byte(0x100000013, 1));
    // The single read is that of 0x13; the fetch above 32 bits was refused before reaching the
    // library.
    EXPECT_EQ(lib.counter("mx32_reads"), 1) << "no call above 32 bits";

    MemSection* s = section(0);
    ASSERT_TRUE(address_space().store_byte(0x13, 0x44));
    EXPECT_EQ(byte_at(0x13), 0x44);
    EXPECT_FALSE(s->is_modified()) << "nothing to flush with";
    EXPECT_TRUE(s->save());
    SharedStr message;
    EXPECT_FALSE(s->set_options("x", message));
    EXPECT_STREQ(message.c_str(), "extension providing memory section does not support options");
}

// The test libraries are as careful with their arguments as zv is: no size
// wraps round to an empty buffer that is then filled.
TEST_F(Extension, TestLibrariesRefuseBadSizes) {
    // A size of -1 would wrap to the top of the unsigned range, and 0x1000001 is one more than the
    // largest size, accepted below. 16x has trailing text, and -0 shows that the sign itself is
    // refused, even where the value is zero.
    for (const char* argument : {"mx32!-1", "mx64!-1", "mx32!0x1000001",
                                 "mx64!18446744073709551615", "mx64!16x", "mx32!-0"})
        EXPECT_EQ(refused(argument), "bad size") << argument;
    add("mx32!0x1000000@0x10");
    add("mx64!0");
    // The last byte of the largest section has offset 0xFFFFFF, whose low eight bits are 0xFF.
    EXPECT_EQ(byte_at(0x10 + 0xFFFFFF), 0xFF);
}

TEST_F(Extension, LoadingFailures) {
    // Opened before zv tries to load them, so the counters survive the unloading that follows a
    // failure.
    TestLibrary nogroup("zvmxnogroup.so");
    TestLibrary initfail("zvmxinitfail.so");
    nogroup.counter("nogroup_terms") = 0;
    initfail.counter("initfail_terms") = 0;

    EXPECT_EQ(refused("mxnogroup!x"), "can't find ZV memory extension entrypoints");
    EXPECT_EQ(nogroup.counter("nogroup_terms"), 1) << "term still runs";
    EXPECT_EQ(nogroup.counter("nogroup_other_calls"), 0);

    EXPECT_EQ(refused("mxinitfail!x@0x10"), "device not ready");
    EXPECT_EQ(initfail.counter("initfail_terms"), 1);
    EXPECT_EQ(initfail.counter("initfail_other_calls"), 0);

    // A message stored by a zvmem_init that reports success still makes the
    // extension unusable; zvmem_memacc_64 has run by then.
    TestLibrary initwarn("zvmxinitwarn.so");
    initwarn.counter("initwarn_terms") = 0;
    initwarn.counter("initwarn_memaccs") = 0;
    EXPECT_EQ(refused("mxinitwarn!x"), "licence expired");
    EXPECT_EQ(initwarn.counter("initwarn_memaccs"), 1);
    EXPECT_EQ(initwarn.counter("initwarn_terms"), 1);
    EXPECT_EQ(initwarn.counter("initwarn_other_calls"), 0);

    EXPECT_EQ(refused("nosuch!x"), "can't load shared library");
    // None of the failed libraries stays registered with zv, although the test's handles keep some
    // of them in memory.
    EXPECT_TRUE(loaded_extensions().is_empty());
    EXPECT_TRUE(address_space().sections.is_empty());
}

TEST_F(Extension, CreateFailureGivesTheLibrarysMessage) {
    TestLibrary lib("zvmxcreatefail.so");
    lib.counter("createfail_deletes") = 0;
    // Everything between the exclamation mark and the @ reaches the library, slashes included.
    EXPECT_EQ(refused("mxcreatefail!/dev/abc@0x10"), "no such device: /dev/abc");
    EXPECT_EQ(lib.counter("createfail_deletes"), 0) << "a failed section is not deleted";
    EXPECT_EQ(loaded_extensions().count(), 1) << "the library itself loaded";
    EXPECT_TRUE(address_space().sections.is_empty());
}

class Recurse : public Extension {
  protected:
    void SetUp() override {
        Extension::SetUp();
        for (const char* c : {"recurse_reads", "recurse_failed_callbacks", "recurse_deepest"})
            lib.counter(c) = 0;
    }
    TestLibrary lib{"zvmxrecurse.so"};
};

TEST_F(Recurse, NestedAccessesStopAtTwenty) {
    for (const char* argument : {"mxrecurse!self@0x100", "mxrecurse!self32@0x100"}) {
        // Both arguments use address 0x100, where the section named first would go on answering.
        // On the first pass there is nothing to destroy.
        address_space().destroy_all();
        add(argument);
        // The second round shows that the depth is given back on the way out, even after a refused
        // callback; otherwise it would stop earlier.
        for (int round = 0; round < 2; ++round) {
            lib.counter("recurse_reads") = 0;
            lib.counter("recurse_failed_callbacks") = 0;
            // The outer read and 20 nested ones make 21 reads; the innermost one's own callback is
            // refused, which is the one failure counted.
            EXPECT_EQ(byte_at(0x100), 21) << argument << ": 20 nested callbacks, the 21st fails";
            EXPECT_EQ(lib.counter("recurse_reads"), 21);
            EXPECT_EQ(lib.counter("recurse_failed_callbacks"), 1);
            EXPECT_EQ(address_space().extension_depth, 0);
        }
    }
}

TEST_F(Recurse, CallbacksReachOtherSectionsUnmapped) {
    // Added first, so that head() below returns this file and not the extension section.
    add_file({0x10, 0x20, 0x30}, 0x1000);
    add("mxrecurse!alias:0x1000@0x200");
    // The alias adds the offset in its own section to 0x1000: 0x201 leads to 0x1001, which holds
    // 0x20.
    EXPECT_EQ(byte_at(0x201), 0x20);
    ASSERT_TRUE(address_space().store_byte(0x202, 0x99));
    auto* file = address_space().sections.head();
    EXPECT_TRUE(file->is_modified());
    EXPECT_EQ(byte_at(0x1002), 0x99);
    settings().segoff_mapping = true; // 0:200 is still 0x200; the alias is not remapped
    EXPECT_EQ(byte_at(0x200), 0x10);
    EXPECT_EQ(address_space().span_at(0x200, 4).size, 0u)
        << "extension sections answer byte by byte";
}
} // namespace

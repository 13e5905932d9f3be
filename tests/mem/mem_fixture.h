#pragma once
// A fresh process-wide address space and Settings per test, a temporary
// directory for files, a recording section, and a handle on a test
// extension library that keeps its counters readable.

#include "base/process_state.h"
#include "base/settings.h"
#include "mem/address_space.h"
#include "mem/mem_section.h"
#include "support/temp_path.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class MemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reset_process_state();
        auto tmpl = temp_template("zvmemtest");
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl.data();
    }
    void TearDown() override {
        reset_process_state();
        std::filesystem::remove_all(dir);
    }

    std::string write_file(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string path = dir + "/" + name;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::vector<uint8_t> read_file(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Adds a memory argument that must succeed.
    void add(const std::string& argument) {
        SharedStr message;
        ASSERT_TRUE(address_space().add_memory_argument(argument.c_str(), message))
            << argument << ": " << message.c_str();
    }
    // The message of a memory argument that must fail.
    std::string refused(const std::string& argument) {
        SharedStr message;
        bool ok = address_space().add_memory_argument(argument.c_str(), message);
        EXPECT_FALSE(ok) << argument;
        return message.c_str();
    }
    void add_file(const std::vector<uint8_t>& bytes, uint64_t base) {
        static int n = 0;
        add(write_file("f" + std::to_string(n++), bytes) + "@" + std::to_string(base));
    }

    std::string dir;
};

// A section over [base, base + size) that records every access and refuses
// the addresses in `refuse`.
class RecordingSection final : public MemSection {
  public:
    RecordingSection(uint64_t base, std::vector<uint8_t> bytes)
        : base_(base), bytes(std::move(bytes)) {}
    const char* error_message() const override { return nullptr; }
    const char* name() const override { return "recording"; }
    void refresh() override {}
    bool read_byte(uint64_t address, uint8_t& byte) override {
        if (!covers(address)) return false;
        reads.push_back(address);
        byte = bytes[address - base_];
        return true;
    }
    bool write_byte(uint64_t address, uint8_t byte) override {
        if (!covers(address)) return false;
        writes.push_back({address, byte});
        bytes[address - base_] = byte;
        return true;
    }
    bool is_modified() const override { return !writes.empty(); }
    bool save() override { return true; }
    bool set_options(const char*, SharedStr&) override { return false; }

    bool covers(uint64_t address) const {
        if (address - base_ >= bytes.size()) return false;
        for (uint64_t r : refuse)
            if (r == address) return false;
        return true;
    }

    uint64_t base_;
    std::vector<uint8_t> bytes;
    std::vector<uint64_t> refuse;
    std::vector<uint64_t> reads;
    std::vector<std::pair<uint64_t, uint8_t>> writes;
};

// The test's own reference to a test extension library: it stays resident
// while zv loads and unloads it, so its counters survive.
class TestLibrary {
  public:
    explicit TestLibrary(const char* file) : handle_(::dlopen(file, RTLD_NOW)) {
        EXPECT_NE(handle_, nullptr) << file << ": " << ::dlerror();
    }
    ~TestLibrary() {
        if (handle_) ::dlclose(handle_);
    }
    TestLibrary(const TestLibrary&) = delete;
    TestLibrary& operator=(const TestLibrary&) = delete;
    template <class T> T* symbol(const char* name) const {
        return handle_ ? reinterpret_cast<T*>(::dlsym(handle_, name)) : nullptr;
    }
    int& counter(const char* name) const {
        static int none = 0;
        int* p = symbol<int>(name);
        return p ? *p : none;
    }

  private:
    void* handle_;
};

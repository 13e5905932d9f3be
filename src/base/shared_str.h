/*
 * Lets many handles hold one heap text through a Record that carries the characters and the number
 * of holders. The private make returns a record already counted once, the private constructor
 * adopts it, and release gives it up.
 */
#pragma once
// Reference-counted immutable string handle, used for names and messages.
// A handle always points to a record; shared text is never changed in place.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

class SharedStr {
  public:
    SharedStr();
    SharedStr(const char* s);
    SharedStr(const char* s, std::size_t n);
    SharedStr(const SharedStr& other) noexcept;
    ~SharedStr();

    SharedStr& operator=(const char* s);
    SharedStr& operator=(const SharedStr& other) noexcept;

    // The pointer lasts only while the record keeps this text; assigning to its sole holder frees
    // it.
    const char* c_str() const { return rec_->text; }
    // No range check: i must not exceed the length.
    const char* at(std::size_t i) const { return rec_->text + i; }
    std::size_t length() const;
    bool empty() const { return rec_->text[0] == '\0'; }
    int32_t share_count() const { return rec_->count; }

    SharedStr operator+(const SharedStr& b) const;
    SharedStr operator+(const char* s) const;
    SharedStr& operator+=(const SharedStr& b);
    SharedStr& operator+=(const char* s);
    SharedStr pad(std::size_t width) const;

    bool operator==(const char* s) const;
    bool operator==(const SharedStr& b) const;

  private:
    struct Record {
        char* text;
        int32_t count;
    };
    // Takes over the count of 1 that make set, so it must not raise it again.
    explicit SharedStr(Record* r) : rec_(r) {}
    static Record* make(const char* a, std::size_t na, const char* b, std::size_t nb);
    void release() noexcept;

    Record* rec_;
};

std::ostream& operator<<(std::ostream& os, const SharedStr& s);

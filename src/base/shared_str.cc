/*
 * Implements the counted string handle: make copies up to two pieces into one fresh text, handles
 * then share that record, and the last release frees it. Copying a handle touches only the count,
 * a plain integer with no locking, so handles that share a record need to stay on one thread.
 */
#include "base/shared_str.h"

#include <cstring>
#include <ostream>

SharedStr::Record* SharedStr::make(const char* a, std::size_t na, const char* b, std::size_t nb) {
    char* text = new char[na + nb + 1];
    if (na) std::memcpy(text, a, na);
    if (nb) std::memcpy(text + na, b, nb);
    text[na + nb] = '\0';
    return new Record{text, 1};
}

SharedStr::SharedStr() : rec_(make(nullptr, 0, nullptr, 0)) {}

SharedStr::SharedStr(const char* s) : rec_(make(s, s ? std::strlen(s) : 0, nullptr, 0)) {}

SharedStr::SharedStr(const char* s, std::size_t n) : rec_(make(s, n, nullptr, 0)) {}

SharedStr::SharedStr(const SharedStr& other) noexcept : rec_(other.rec_) {
    ++rec_->count;
}

SharedStr::~SharedStr() {
    release();
}

void SharedStr::release() noexcept {
    if (--rec_->count == 0) {
        delete[] rec_->text;
        delete rec_;
    }
}

SharedStr& SharedStr::operator=(const char* s) {
    std::size_t n = s ? std::strlen(s) : 0;
    // Copied before anything is freed, because s may point into this handle's own text.
    char* copy = new char[n + 1];
    if (n) std::memcpy(copy, s, n);
    copy[n] = '\0';
    // A sole holder can swap the text inside its record; otherwise the handle leaves the old
    // record to the others and starts a new one.
    if (rec_->count < 2) {
        delete[] rec_->text;
        rec_->text = copy;
    } else {
        --rec_->count;
        rec_ = new Record{copy, 1};
    }
    return *this;
}

SharedStr& SharedStr::operator=(const SharedStr& other) noexcept {
    // Raised before the release, so assigning a handle to itself can't drop the count to zero and
    // free the text.
    ++other.rec_->count;
    release();
    rec_ = other.rec_;
    return *this;
}

std::size_t SharedStr::length() const {
    return std::strlen(rec_->text);
}

SharedStr SharedStr::operator+(const SharedStr& b) const {
    return SharedStr(make(c_str(), length(), b.c_str(), b.length()));
}

SharedStr SharedStr::operator+(const char* s) const {
    return SharedStr(make(c_str(), length(), s, s ? std::strlen(s) : 0));
}

SharedStr& SharedStr::operator+=(const SharedStr& b) {
    // The join is complete before the old record is released, so adding a handle to itself works.
    return *this = *this + b;
}

SharedStr& SharedStr::operator+=(const char* s) {
    return *this = *this + s;
}

SharedStr SharedStr::pad(std::size_t width) const {
    std::size_t n = length();
    // A longer text is cut: "abc" becomes "ab" at width 2 and gains two blanks at width 5.
    if (n >= width) return SharedStr(make(c_str(), width, nullptr, 0));
    Record* r = make(c_str(), n, nullptr, 0);
    char* text = new char[width + 1];
    std::memcpy(text, r->text, n);
    std::memset(text + n, ' ', width - n);
    text[width] = '\0';
    delete[] r->text;
    r->text = text;
    return SharedStr(r);
}

bool SharedStr::operator==(const char* s) const {
    return std::strcmp(c_str(), s ? s : "") == 0;
}

bool SharedStr::operator==(const SharedStr& b) const {
    return rec_ == b.rec_ || std::strcmp(c_str(), b.c_str()) == 0;
}

std::ostream& operator<<(std::ostream& os, const SharedStr& s) {
    return os << s.c_str();
}

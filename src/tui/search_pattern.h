#pragma once
// A pattern the user types to find, tag, include, exclude or sort lines:
// a plain substring or an extended regular expression, with or without
// regard to letter case, as Settings said when it was given.

#include <cstddef>
#include <string>

struct Ere;

class SearchPattern {
  public:
    static constexpr int max_length = 100;

    SearchPattern() = default;
    SearchPattern(const SearchPattern&) = delete;
    SearchPattern& operator=(const SearchPattern&) = delete;
    ~SearchPattern() { unset(); }

    // Asks for a new pattern with the prompt word `word`; 1 when one was
    // stored, 0 on Esc or a bad expression (the pattern stays as it was).
    int give(const char* word);
    // Stores `text` as give would after reading it; "bad ERE: %s" in
    // `message` on failure.
    bool set(const char* text, std::string& message);

    bool matches(const char* text) const;
    // The first match: its start and end offsets.
    bool find(const char* text, std::size_t& start, std::size_t& end) const;
    void unset();

    bool is_set() const { return is_set_; }
    const char* text() const { return text_.c_str(); }
    bool has_ere() const { return ere_ != nullptr; }
    bool case_sensitive() const { return case_sensitive_; }

  private:
    bool search(const char* text, int flags, std::size_t& start, std::size_t& end) const;

    bool is_set_ = false;
    bool case_sensitive_ = true;
    Ere* ere_ = nullptr; // owned
    std::string text_;
};

#pragma once
// The state of the $ directives: the defined $ symbols and the stack of open
// conditionals, shared by a file and every file it includes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DirectiveState {
  public:
    struct Condition {
        uint8_t taking;    // the lines of the current branch are wanted
        uint8_t else_seen; // its $else has been met
    };

    void define(std::string_view name);
    void undefine(std::string_view name);
    bool is_defined(std::string_view name) const;
    // undefine then define: the name is defined once.
    void define_symbol(std::string_view name) {
        undefine(name);
        define(name);
    }
    // The system's own symbols: UNIX, LINUX, ZV64 and BE or LE.
    void define_predefined();

    // Every open conditional is taking its lines (true with none open).
    bool active() const { return not_taking_ == 0; }
    void push(bool taking);
    // False when nothing is open.
    [[nodiscard]] bool pop();
    bool empty() const { return conditions_.empty(); }
    Condition& top() { return conditions_.back(); }
    // Inverts the innermost branch, counting what is not taking.
    void invert_top();
    std::size_t depth() const { return conditions_.size(); }

  private:
    // The predefined names are bits, so that the parser made for each
    // expression text sets them up without allocating.
    uint32_t predefined_ = 0;
    std::vector<std::string> defined_; // the others, newest last
    std::vector<Condition> conditions_;
    std::size_t not_taking_ = 0;
};

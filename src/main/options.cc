/*
 * Turns the command line into startup state and settings, acting on each option as it is met from
 * left to right. Order therefore matters: -s narrows only the -d, -a and -f that follow it, and -Y
 * has to precede the -y it describes. Numeric values other than session numbers are evaluated as
 * expressions. Bad input goes to fatal_exit or show_usage, and the code after those calls relies
 * on their not returning.
 */
#include "base/fatal.h"
#include "base/settings.h"
#include "base/words.h"
#include "main/startup_stages.h"
#include "main/startup_state.h"
#include "main/usage.h"

#include <cstring>

namespace {

constexpr unsigned highest_session = 9;
constexpr unsigned highest_colour_scheme = 3;

// Moves p past the digits, so the caller can look at what follows them; false when there is no
// digit.
bool read_session_number(const char*& p, unsigned& out) {
    if (*p < '0' || *p > '9') return false;
    uint64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        // Further digits are consumed but not added once v reaches 1000, so a long number cannot
        // overflow. "12345" stops at 1234 and is returned as 1000, which the range check still
        // rejects.
        if (v < 1000) v = v * 10 + unsigned(*p - '0');
        ++p;
    }
    out = v > 1000 ? 1000 : unsigned(v);
    return true;
}

// Accepts "n" or "n-m" and returns one bit per session: "2-4" gives 0x1c.
uint32_t session_selection(const char* text) {
    const char* p = text;
    unsigned s1 = 0, s2 = 0;
    if (!read_session_number(p, s1)) fatal_exit("bad session selection(s)");
    s2 = s1;
    if (*p == '-') {
        ++p;
        if (!read_session_number(p, s2)) fatal_exit("bad session selection(s)");
    }
    if (*p) fatal_exit("bad session selection(s)");
    if (s1 > highest_session || s2 > highest_session)
        fatal_exit("session numbers must be in the range 0 to %u", highest_session);
    uint32_t mask = 0;
    // Counting modulo session_count lets a range wrap: with ten sessions, "8-1" selects 8, 9, 0
    // and 1, mask 0x303. The loop ends only on equality, so s2 must already be in range.
    for (unsigned s = s1;; s = (s + 1) % session_count) {
        mask |= 1u << s;
        if (s == s2) break;
    }
    return mask;
}

uint64_t evaluate_or_die(const char* text, const char* message) {
    uint64_t v = 0;
    if (!evaluate_option(text, v)) fatal_exit("%s", message);
    return v;
}

// Takes name=expression; a missing '=', an empty name or an empty value shows the usage.
void set_constant(const char* text) {
    const char* eq = std::strchr(text, '=');
    if (!eq || eq == text) show_usage();
    std::string value = first_word(eq + 1);
    if (value.empty()) show_usage();
    // Defined at once, so the expression of a later option can use the constant.
    define_constant(std::string(text, eq), evaluate_or_die(value.c_str(), "bad set expression"));
}

// Takes file or file@bias. The first '@' splits the text, so the file name cannot contain one;
// without it the bias is 0.
void load_symbols(const StartupState& state, const char* text) {
    const char* at = std::strchr(text, '@');
    std::string file = at ? std::string(text, at) : std::string(text);
    uint64_t bias = 0;
    if (at) bias = evaluate_or_die(first_word(at + 1).c_str(), "bad symbol table bias");
    if (!load_symbol_table(state.symbol_format, file, bias))
        fatal_exit("can't process %s symbol file: %s", state.symbol_format.c_str(), file.c_str());
}

// The letters of -v and what each sets.
struct ViewFlag {
    char letter;
    void (*apply)(Settings&);
};
// Letters that set index_base replace one another, so the last one wins, while '+' and '-'
// accumulate: "++-" raises start_detail by 1.
constexpr ViewFlag view_flag_table[] = {
    {'A', [](Settings& s) { s.show_addresses = true; }},
    {'O', [](Settings& s) { s.show_offsets = true; }},
    {'L', [](Settings& s) { s.show_lengths = true; }},
    {'I', [](Settings& s) { s.show_indices = false; }},
    {'a', [](Settings& s) { s.index_base = index_ascii; }},
    {'e', [](Settings& s) { s.index_base = index_ebcdic; }},
    {'b', [](Settings& s) { s.index_base = index_binary; }},
    {'o', [](Settings& s) { s.index_base = index_octal; }},
    {'d', [](Settings& s) { s.index_base = index_decimal; }},
    {'h', [](Settings& s) { s.index_base = index_hex; }},
    {'Y', [](Settings& s) { s.symbolic_addresses = true; }},
    {'J', [](Settings& s) { s.lj_long_form = true; }},
    {'+', [](Settings& s) { ++s.start_detail; }},
    {'-', [](Settings& s) { --s.start_detail; }},
};

void view_flags(const char* letters) {
    for (const char* p = letters; *p; ++p) {
        const ViewFlag* flag = nullptr;
        for (const ViewFlag& f : view_flag_table)
            if (f.letter == *p) flag = &f;
        if (!flag) show_usage();
        flag->apply(settings());
    }
}

// Uses the mask as it stands at this moment; a later -s does not undo values already set.
void for_sessions(StartupState& state, void (*set)(SessionStart&, const char*), const char* value) {
    for (int i = 0; i < session_count; ++i)
        if (state.session_mask & (1u << i)) set(state.sessions[i], value);
}

// strchr also finds the terminating zero, so without the first test a lone "-" would seem to take
// a value.
bool takes_value(char letter) {
    return letter && std::strchr("iIDSsdafYyCwhcvA", letter) != nullptr;
}

} // namespace

void read_options(int argc, char** argv, StartupState& state) {
    Settings& s = settings();
    int i = 1;
    for (; i < argc; ++i) {
        const char* arg = argv[i];
        // The first argument without a dash ends the options, and it is kept for the memory
        // arguments.
        if (arg[0] != '-') break;
        // Skipped itself, so the arguments after it are taken as memory arguments even when they
        // start with a dash.
        if (std::strcmp(arg, "--") == 0) {
            ++i;
            break;
        }
        char letter = arg[1];
        const char* value = nullptr;
        if (takes_value(letter)) {
            // "-w80" and "-w 80" mean the same. In the second form the next argument is consumed
            // whatever it starts with.
            if (arg[2])
                value = arg + 2;
            else if (i + 1 < argc)
                value = argv[++i];
            else
                show_usage();
        }
        switch (letter) {
        case 'i':
            state.inifile = value;
            break;
        case 'I':
            if (state.include_paths.size() == max_include_paths) fatal_exit("too many -I's");
            state.include_paths.emplace_back(value);
            break;
        case 'D':
            if (state.defines.size() == max_defines) fatal_exit("too many -D's");
            state.defines.emplace_back(value);
            break;
        case 'S':
            set_constant(value);
            break;
        case 's':
            // Sets both masks; print_mask is held for a later -p.
            state.session_mask = state.print_mask = session_selection(value);
            break;
        case 'd':
            for_sessions(
                state, [](SessionStart& st, const char* v) { st.def_name = v; }, value);
            break;
        case 'a':
            for_sessions(
                state, [](SessionStart& st, const char* v) { st.address_text = v; }, value);
            break;
        case 'f':
            for_sessions(
                state, [](SessionStart& st, const char* v) { st.field_name = v; }, value);
            break;
        case 'Y':
            state.symbol_format = value;
            break;
        case 'y':
            load_symbols(state, value);
            break;
        case 'C':
            // Only one -C is accepted.
            if (state.have_disassembler) show_usage();
            state.have_disassembler = true;
            state.disassembler = value;
            break;
        case 'w':
            state.width = int32_t(evaluate_or_die(value, "bad width expression"));
            break;
        case 'h':
            state.height = int32_t(evaluate_or_die(value, "bad height expression"));
            break;
        case 'c': {
            uint64_t scheme = evaluate_or_die(value, "bad colour scheme expression");
            // Compared at 64 bits, before the narrowing to int, so 2^32 is refused instead of
            // turning into 0.
            if (scheme > highest_colour_scheme)
                fatal_exit("colour scheme must be from 0 to %u", highest_colour_scheme);
            s.colour_scheme = int(scheme);
            break;
        }
        case 'p':
            state.print_mode = true;
            // Copies the mask chosen so far: "-s 2 -p" selects session 2 alone.
            state.print_selection = state.print_mask;
            break;
        case 'r':
            s.restricted = true;
            break;
        case 'v':
            view_flags(value);
            break;
        case 'g':
            s.segoff_mapping = true;
            break;
        case 'A': {
            uint64_t bits = evaluate_or_die(value, "bad address space size expression");
            // The range is checked before the cast to 32 bits, for the same reason as the colour
            // scheme.
            if (bits < 8 || bits > 64) fatal_exit("bad address space size");
            s.set_address_bits(uint32_t(bits));
            break;
        }
        default:
            show_usage();
        }
    }
    for (; i < argc; ++i) state.memory_arguments.emplace_back(argv[i]);
}

/*
 * Parses field declarations and has write_declaration turn them back into definition text, which
 * is compared with a normal form rather than with the input. Each case becomes the field f of a
 * def d, parsed after a prelude that supplies the names it refers to. The last test fills a Field
 * by hand instead, so that only the writing is checked.
 */
#include "render_fixture.h"

namespace {

// Neither text includes the field's name: the loops add it when building the def, and
// write_declaration leaves it out.
struct DeclCase {
    const char* decl;
    const char* expected;
};

} // namespace

TEST_F(RenderTest, DeclarationsAsDefinitionText) {
    const char* prelude = R"(def node { n8 "x"; } map m { "A" 1 })";
    // The normal form spells out a missing display mode as hex, drops words that change nothing,
    // such as be on a single byte, and joins repeated arithmetic: mult 2 mult 3 becomes 0x6, and
    // add 16 add 1 becomes 0x11. A width of 1000 comes back as the cap, 500.
    const DeclCase cases[] = {
        {"n32 hex ptr node", "n32 hex ptr node"},
        {"4 n8 asc", "4 n8 asc"},
        {"buf 16 asc zterm", "buf 16 asc zterm"},
        {"buf 4", "buf 4 hex"},
        {"buf 4 ebc tag", "buf 4 ebc tag"},
        {"4 n16 be signed dec", "4 n16 be signed dec"},
        {"n8 be", "n8 hex"},
        {"n32 le unsigned nonull abs nomul noseg", "n32 hex"},
        {"n16 be bits 11:4 signed oct", "n16 be bits 11:4 signed oct"},
        {"n24 bin", "n24 bin"},
        {"n40 time", "n40 time"},
        {"n48 ebc", "n48 ebc"},
        {"n56 signed", "n56 signed hex"},
        {"n64 sym", "n64 sym"},
        {"n8 map m", "n8 map m"},
        {"n32 ptr node null mul mult 2 mult 3 add 16 add 1 rel seg align 8",
         "n32 hex ptr node null mul mult 0x6 add 0x11 rel segoff align 8"},
        {"n32 ptr node add -16", "n32 hex ptr node add -0x10"},
        {"n32 ptr node align 64", "n32 hex ptr node align 64"},
        {"n32 sym code lj", "n32 sym code lj"},
        {"n32 sym code glue", "n32 sym code glue"},
        {"n32 code", "n32 hex code"},
        {R"(n8 dec width 12 tag valid ". != 0")", R"(n8 dec width 12 tag valid ". != 0")"},
        {"n8 dec width 1000", "n8 dec width 500"},
        {"n8 suppress open open", "n8 hex"},
        {"node", "node"},
        {"3 node suppress", "3 node"},
        {R"(expr "1 + 2" dec)", R"(expr "1 + 2" dec)"},
        {R"(expr "x" be signed)", R"(expr "x" signed hex)"},
    };
    for (const DeclCase& c : cases) {
        // The prelude and d are defined again for every case, so the tables are emptied first.
        reset_def_tables();
        parse(std::string(prelude) + " def d { " + c.decl + " \"f\"; }");
        EXPECT_EQ(declaration("d", "f"), c.expected) << c.decl;
    }
}

TEST_F(RenderTest, DeclarationsOfLayoutsThatFollowTheData) {
    const char* prelude = R"(def rec { n8 "len"; buf "len" "data"; } def fixed { n16 "x"; })";
    // Expression texts come back as written, but the clauses take a fixed order: if is written
    // before addr whichever came first.
    const DeclCase cases[] = {
        {R"(n16 count "n")", R"(n16 hex count "n")"},
        {R"(rec count "n + 1" width 8)", R"(rec count "n + 1" width 8)"},
        {R"(n8 dec while "[n8 .] != 0")", R"(n8 dec while "[n8 .] != 0")"},
        {R"(fixed if "kind == 2")", R"(fixed if "kind == 2")"},
        {R"(n32 addr ". + p" if "p")", R"(n32 hex if "p" addr ". + p")"},
        {R"(buf "name length" asc)", R"(buf "name length" asc)"},
        {R"(buf "n" count "2")", R"(buf "n" hex count "2")"},
        {"buf 16 rec", "buf 16 rec"},
        {R"(buf "size - 4" fixed tag)", R"(buf "size - 4" fixed tag)"},
        {R"x(n8 if "strlen(\"a\")")x", R"x(n8 hex if "strlen(\"a\")")x"},
        {"2 rec", "2 rec"},
    };
    for (const DeclCase& c : cases) {
        reset_def_tables();
        parse(std::string(prelude) + " def d { " + c.decl + " \"f\"; }");
        EXPECT_EQ(declaration("d", "f"), c.expected) << c.decl;
    }
}

TEST_F(RenderTest, DeclarationsEscapeQuotesInTheirTexts) {
    Field f;
    f.type = ft_expr;
    f.flags = attr_dec;
    // The texts hold bare quotes here; the backslashes in the expected line are added by
    // write_declaration, so that a quote inside does not end the text.
    f.expr_text = R"x(strlen("a"))x";
    f.valid_text = R"(. != "q")";
    TextOut out;
    write_declaration(f, out);
    EXPECT_EQ(out.view(), R"x(expr "strlen(\"a\")" dec valid ". != \"q\"")x");
}

/*
 * Exercises the linked list through labelled elements and through references to plain integers.
 * Most checks compare the whole order after a few operations, reading the links in both
 * directions. The tests also pin down ownership: elements still linked are deleted by the list,
 * those taken out belong to the test, and referenced objects are never deleted.
 */
#include "base/list.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// An element that records its destruction and copies its label.
struct Item : ListElement {
    explicit Item(std::string l, int* deaths = nullptr) : label(std::move(l)), deaths(deaths) {}
    // Counts deletions through a counter that outlives the element, so a test can read it after
    // the list is gone.
    ~Item() override {
        if (deaths) ++*deaths;
    }
    ListElement* clone() const override { return new Item(*this); }
    std::string label;
    int* deaths;
};

// Returns the order by forward links and fails the running test if the backward links disagree, so
// callers check both by comparing one result.
std::vector<std::string> labels(const List& list) {
    std::vector<std::string> out;
    for (ListElement* e = list.first; e; e = e->next) out.push_back(static_cast<Item*>(e)->label);
    // The backward links must tell the same story.
    std::vector<std::string> back;
    for (ListElement* e = list.last; e; e = e->prev)
        back.insert(back.begin(), static_cast<Item*>(e)->label);
    EXPECT_EQ(out, back);
    return out;
}

using Strings = std::vector<std::string>;

TEST(List, LinkingKeepsBothDirectionsAndEnds) {
    List list;
    auto* b = new Item("b");
    list.append(b);
    list.prepend(new Item("a"));
    list.append(new Item("d"));
    auto* c = new Item("c");
    // Goes between b and d, so the links of two neighbours have to change.
    list.insert_after(c, b);
    // Inserting before the first and after the last element must also move the list's ends.
    list.insert_before(new Item("0"), list.first);
    list.insert_after(new Item("e"), list.last);
    EXPECT_EQ(labels(list), (Strings{"0", "a", "b", "c", "d", "e"}));
    EXPECT_EQ(list.count(), 6);
    EXPECT_EQ(list.first->prev, nullptr);
    EXPECT_EQ(list.last->next, nullptr);

    // Unlinking and replacing hand the old element back to the test, which is why c and old are
    // deleted at the end.
    list.unlink(c);
    EXPECT_FALSE(list.contains(c));
    auto* x = new Item("x");
    ListElement* old = list.first;
    list.replace(old, x);
    EXPECT_EQ(labels(list), (Strings{"x", "a", "b", "d", "e"}));
    delete old;
    delete c;
}

TEST(List, PoppingAndIndexing) {
    List list;
    EXPECT_EQ(list.pop_head(), nullptr);
    EXPECT_EQ(list.pop_tail(), nullptr);
    EXPECT_EQ(list.nth(0), nullptr);
    list.append(new Item("only"));
    ListElement* e = list.pop_tail();
    EXPECT_TRUE(list.is_empty());
    // Taking the sole element from the tail must clear the head as well.
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    delete e;

    for (const char* l : {"a", "b", "c"}) list.append(new Item(l));
    // Indexes count from 0, so 3 is just past the end of three elements and gives null, while a
    // negative index gives the first.
    EXPECT_EQ(list.nth(3), nullptr);
    EXPECT_EQ(static_cast<Item*>(list.nth(2))->label, "c");
    EXPECT_EQ(list.nth(-1), list.first);
    delete list.pop_head();
    EXPECT_EQ(labels(list), (Strings{"b", "c"}));
}

TEST(List, ClearAndDestroyDeleteEveryElement) {
    int deaths = 0;
    {
        List list;
        for (int i = 0; i < 3; ++i) list.append(new Item("x", &deaths));
        list.clear();
        EXPECT_EQ(deaths, 3);
        // Shows that a cleared list can be used again; leaving the block then deletes this fourth
        // element.
        list.append(new Item("y", &deaths));
    }
    EXPECT_EQ(deaths, 4);
}

TEST(List, CopiesAreIndependent) {
    List source;
    for (const char* l : {"a", "b", "c"}) source.append(new Item(l));
    {
        // The copies live in an inner block, so the last check finds the source intact after they
        // have been changed and destroyed.
        List copy(source);
        EXPECT_EQ(labels(copy), labels(source));
        EXPECT_NE(copy.first, source.first);
        static_cast<Item*>(copy.first)->label = "changed";
        List assigned;
        // Gives the assignment something to replace, so appending to the old contents would show.
        assigned.append(new Item("old"));
        assigned = source;
        EXPECT_EQ(labels(assigned), (Strings{"a", "b", "c"}));
    }
    EXPECT_EQ(labels(source), (Strings{"a", "b", "c"}));
}

TEST(List, ReferencesToObjectsOwnedElsewhere) {
    // These live on the stack, so the list must delete its own link elements and leave the
    // referents alone.
    int a = 1, b = 2, c = 3, d = 4;
    List refs;
    refs.append_ref(&b);
    refs.prepend_ref(&a);
    refs.insert_ref_after(&c, &b);
    refs.insert_ref_before(&d, &a);
    ListIter it(refs);
    std::vector<int*> seen;
    for (void* r = it.first_ref(); r; r = it.next_ref()) seen.push_back(static_cast<int*>(r));
    EXPECT_EQ(seen, (std::vector<int*>{&d, &a, &b, &c}));
    // An iterator that has run off the end has no current reference.
    EXPECT_EQ(it.get_ref(), nullptr);

    // The order is now c, a, b, c. With c in twice, the search must find the first, and removing a
    // leaves c, b, c for the pops below.
    refs.replace_ref(&d, &c);
    EXPECT_EQ(refs.find_ref(&c), refs.first);
    refs.remove_ref(&a);
    EXPECT_FALSE(refs.contains_ref(&a));
    EXPECT_EQ(refs.pop_head_ref(), &c);
    EXPECT_EQ(refs.pop_tail_ref(), &c);
    EXPECT_EQ(refs.pop_tail_ref(), &b);
    EXPECT_EQ(refs.pop_head_ref(), nullptr);

    List copy;
    copy.append_ref(&a);
    List twin(copy);
    // A copied list refers to the same integer, not to a copy of it.
    EXPECT_EQ(static_cast<NiListElement*>(twin.first)->referent, &a);
}

TEST(List, TypedListIterates) {
    ListOf<Item> items;
    for (const char* l : {"a", "b"}) items.append(new Item(l));
    std::string joined;
    // The loop variable is an Item already, without the casts the untyped list needs.
    for (Item* i : items) joined += i->label;
    EXPECT_EQ(joined, "ab");
    EXPECT_EQ(items.tail()->label, "b");
    ListIter it(items);
    // Seeking counts from 0, so 1 is the second and last element.
    EXPECT_EQ(it.seek(1), items.last);
}

} // namespace

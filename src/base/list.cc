/*
 * Keeps a chain of elements linked both ways, with first and last null together when the list is
 * empty. Linking an element hands it to the list, which deletes it in clear(); popping or
 * unlinking hands it back to the caller. The _ref functions wrap an object pointer in a
 * NiListElement and work through the plain functions, so they delete wrappers but leave the
 * objects alone. They cast without checking, so each element they meet must be a NiListElement.
 */
#include "base/list.h"

ListElement* ListElement::clone() const {
    return new ListElement();
}

// The copy shares the referent, so copying a list of references duplicates no objects.
ListElement* NiListElement::clone() const {
    return new NiListElement(referent);
}

List::List(const List& other) {
    for (ListElement* e = other.first; e; e = e->next) append(e->clone());
}

List& List::operator=(const List& other) {
    // Without this test clear() would delete the very elements about to be copied.
    if (this == &other) return *this;
    clear();
    for (ListElement* e = other.first; e; e = e->next) append(e->clone());
    return *this;
}

List::List(List&& other) noexcept : first(other.first), last(other.last) {
    // Emptying the source leaves its destructor nothing to delete, so each element keeps one
    // owner.
    other.first = other.last = nullptr;
}

List& List::operator=(List&& other) noexcept {
    if (this == &other) return *this;
    clear();
    first = other.first;
    last = other.last;
    other.first = other.last = nullptr;
    return *this;
}

// Overwrites both links of e, so e must not be in a list already.
void List::append(ListElement* e) {
    e->next = nullptr;
    e->prev = last;
    if (last)
        last->next = e;
    else
        first = e;
    last = e;
}

void List::prepend(ListElement* e) {
    e->prev = nullptr;
    e->next = first;
    if (first)
        first->prev = e;
    else
        last = e;
    first = e;
}

void List::insert_before(ListElement* e, ListElement* at) {
    e->next = at;
    e->prev = at->prev;
    if (at->prev)
        at->prev->next = e;
    else
        first = e;
    at->prev = e;
}

void List::insert_after(ListElement* e, ListElement* at) {
    e->prev = at;
    e->next = at->next;
    if (at->next)
        at->next->prev = e;
    else
        last = e;
    at->next = e;
}

ListElement* List::pop_head() {
    ListElement* e = first;
    if (!e) return nullptr;
    first = e->next;
    if (first)
        first->prev = nullptr;
    else
        last = nullptr;
    // Cleared links keep the popped element from pointing into a list it has left.
    e->next = e->prev = nullptr;
    return e;
}

ListElement* List::pop_tail() {
    ListElement* e = last;
    if (!e) return nullptr;
    last = e->prev;
    if (last)
        last->next = nullptr;
    else
        first = nullptr;
    e->next = e->prev = nullptr;
    return e;
}

// Neither deletes e nor clears its links. e must be in this list, because a missing neighbour is
// taken to mean that it is first or last.
void List::unlink(ListElement* e) {
    if (e->prev)
        e->prev->next = e->next;
    else
        first = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        last = e->prev;
}

void List::replace(ListElement* old, ListElement* e) {
    e->prev = old->prev;
    e->next = old->next;
    if (old->prev)
        old->prev->next = e;
    else
        first = e;
    if (old->next)
        old->next->prev = e;
    else
        last = e;
}

void List::clear() {
    while (ListElement* e = pop_head()) delete e;
}

int32_t List::count() const {
    int32_t n = 0;
    for (ListElement* e = first; e; e = e->next) ++n;
    return n;
}

// Counts from zero; an index past the end gives null, and a negative one gives the first element.
ListElement* List::nth(int32_t i) const {
    ListElement* e = first;
    while (e && i-- > 0) e = e->next;
    return e;
}

bool List::contains(const ListElement* e) const {
    for (ListElement* x = first; x; x = x->next)
        if (x == e) return true;
    return false;
}

void List::append_ref(void* obj) {
    append(new NiListElement(obj));
}

void List::prepend_ref(void* obj) {
    prepend(new NiListElement(obj));
}

// With duplicate references the one nearest the head is found, so remove_ref and replace_ref act
// on that one.
NiListElement* List::find_ref(const void* obj) const {
    for (ListElement* e = first; e; e = e->next) {
        auto* ni = static_cast<NiListElement*>(e);
        if (ni->referent == obj) return ni;
    }
    return nullptr;
}

// at_obj must already be referred to in the list, as the result of find_ref is used unchecked.
void List::insert_ref_before(void* obj, const void* at_obj) {
    insert_before(new NiListElement(obj), find_ref(at_obj));
}

void List::insert_ref_after(void* obj, const void* at_obj) {
    insert_after(new NiListElement(obj), find_ref(at_obj));
}

void* List::pop_head_ref() {
    ListElement* e = pop_head();
    // Null can mean an empty list or a stored null referent; is_empty() tells them apart.
    if (!e) return nullptr;
    void* r = static_cast<NiListElement*>(e)->referent;
    delete e;
    return r;
}

void* List::pop_tail_ref() {
    ListElement* e = pop_tail();
    if (!e) return nullptr;
    void* r = static_cast<NiListElement*>(e)->referent;
    delete e;
    return r;
}

void List::remove_ref(const void* obj) {
    NiListElement* e = find_ref(obj);
    unlink(e);
    delete e;
}

void List::replace_ref(const void* old_obj, void* obj) {
    find_ref(old_obj)->referent = obj;
}

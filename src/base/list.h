#pragma once
// Intrusive doubly linked lists of polymorphic elements. A list owns the
// elements linked into it; NiListElement lets a list refer to objects that
// something else owns.

#include <cstdint>

class ListElement {
  public:
    ListElement* next = nullptr;
    ListElement* prev = nullptr;

    ListElement() = default;
    // A copy is unlinked: links belong to the list, not to the value.
    ListElement(const ListElement&) : next(nullptr), prev(nullptr) {}
    ListElement& operator=(const ListElement&) { return *this; }
    virtual ~ListElement() = default;
    virtual ListElement* clone() const;
};

class NiListElement : public ListElement {
  public:
    void* referent = nullptr; // not owned

    explicit NiListElement(void* r = nullptr) : referent(r) {}
    ListElement* clone() const override;
};

class List {
  public:
    ListElement* first = nullptr;
    ListElement* last = nullptr;

    List() = default;
    List(const List& other);
    List& operator=(const List& other);
    List(List&& other) noexcept;
    List& operator=(List&& other) noexcept;
    ~List() { clear(); }

    void append(ListElement* e);
    void prepend(ListElement* e);
    void insert_before(ListElement* e, ListElement* at);
    void insert_after(ListElement* e, ListElement* at);
    ListElement* pop_head();
    ListElement* pop_tail();
    void unlink(ListElement* e);
    void replace(ListElement* old, ListElement* e);
    void clear();
    int32_t count() const;
    ListElement* nth(int32_t i) const;
    bool is_empty() const { return first == nullptr; }
    bool contains(const ListElement* e) const;

    // Lists of NiListElement, by referent (pointer identity).
    void append_ref(void* obj);
    void prepend_ref(void* obj);
    NiListElement* find_ref(const void* obj) const;
    bool contains_ref(const void* obj) const { return find_ref(obj) != nullptr; }
    void insert_ref_before(void* obj, const void* at_obj);
    void insert_ref_after(void* obj, const void* at_obj);
    void* pop_head_ref();
    void* pop_tail_ref();
    void remove_ref(const void* obj);
    void replace_ref(const void* old_obj, void* obj);
};

// A List whose elements are all T: the same list, typed results.
template <class T> class ListOf : public List {
  public:
    T* head() const { return static_cast<T*>(first); }
    T* tail() const { return static_cast<T*>(last); }
    T* nth(int32_t i) const { return static_cast<T*>(List::nth(i)); }
    T* pop_head() { return static_cast<T*>(List::pop_head()); }
    T* pop_tail() { return static_cast<T*>(List::pop_tail()); }

    class iterator {
      public:
        explicit iterator(ListElement* e) : e_(e) {}
        T* operator*() const { return static_cast<T*>(e_); }
        iterator& operator++() {
            e_ = e_->next;
            return *this;
        }
        bool operator!=(const iterator& o) const { return e_ != o.e_; }
        bool operator==(const iterator& o) const { return e_ == o.e_; }

      private:
        ListElement* e_;
    };
    iterator begin() const { return iterator(first); }
    iterator end() const { return iterator(nullptr); }
};

// An iteration position over one list.
class ListIter {
  public:
    explicit ListIter(const List& list) : list_(&list) {}

    ListElement* first() { return current = list_->first; }
    ListElement* next() { return current = current->next; }
    ListElement* get() const { return current; }
    ListElement* seek(int32_t i) { return current = list_->nth(i); }
    void* first_ref() { return ref(first()); }
    void* next_ref() { return ref(next()); }
    void* get_ref() const { return ref(current); }

    ListElement* current = nullptr;

  private:
    static void* ref(ListElement* e) {
        return e ? static_cast<NiListElement*>(e)->referent : nullptr;
    }
    const List* list_; // not owned
};

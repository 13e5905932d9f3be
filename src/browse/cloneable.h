#pragma once
// Copies of lines and panels through their copy constructors: a class
// derives from Cloneable<Itself, Base> instead of writing its own clone.

template <class D, class B> class Cloneable : public B {
  public:
    using B::B;
    B* clone() const override { return new D(static_cast<const D&>(*this)); }
};

#pragma once
// A line naming one entry of a directory; Enter opens the entry.

#include "browse/cloneable.h"
#include "browse/line.h"

class LineDirEntry final : public Cloneable<LineDirEntry, Line> {
  public:
    SharedStr dir;  // the directory's path, ending in "/"
    SharedStr name; // the entry's name, as shown

    LineDirEntry(SharedStr dir, SharedStr name, int32_t tagged = 0)
        : Cloneable<LineDirEntry, Line>(tagged), dir(dir), name(name) {}
    SharedStr text() const override { return name; }
    SharedStr key_hints() const override;
    int32_t handle_key(int key) override;
};

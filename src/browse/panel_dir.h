#pragma once
// A PanelDir lists a directory's entries, sorted by name; Enter on one
// opens it.

#include "browse/dir_reader.h"
#include "browse/panel.h"

class PanelDir final : public Panel {
  public:
    SharedStr name; // the directory's path exactly as given

    // Reads every entry of the open directory into lines.
    PanelDir(SharedStr path, DirReader& dir);

    Panel* make_empty() const override { return new PanelDir(*this, EmptyCopy{}); }
    SharedStr title_prefix() const override { return SharedStr("dir ") + name; }
    Panel* clone() const override { return new PanelDir(*this); }

  private:
    PanelDir(const PanelDir&) = default;
    PanelDir(const PanelDir& other, EmptyCopy e) : Panel(other, e), name(other.name) {}
};

// The path as the start of its entries' paths: with a "/" added unless it
// is empty or ends in one.
SharedStr dir_entry_prefix(const SharedStr& path);

#pragma once
// The panels the data commands open belong to the browser above; it
// installs these builders at start-up. Each returns a new panel that the
// caller hands on through the push_panel hook, or nullptr when none is
// installed.

#include <cstdint>

class Panel;
struct Defn;

struct PanelMakers {
    // The members of one instance of `def` at `address`.
    Panel* (*members)(uint64_t address, Defn* def) = nullptr;
    // The elements of `count` instances of `def` from `address`.
    Panel* (*elements)(uint64_t address, Defn* def, uint64_t count) = nullptr;
    // Disassembled code from `address`.
    Panel* (*code)(uint64_t address) = nullptr;
    // Deletes a built panel that no session took.
    void (*discard)(Panel* panel) = nullptr;
};

// The installed builders: set a member to install it.
PanelMakers& panel_makers();

// Hands a built panel to the current session; a panel nobody takes is
// deleted. False when there was no panel.
bool push_built_panel(Panel* panel);

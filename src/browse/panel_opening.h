#pragma once
// How lines and data commands open panels: the builders the commands below
// in tui call, and the hand-over of a new panel to the current session.

class Panel;

// Installs the members, elements and code builders of the data commands.
// The browser calls it at start-up; tests call it before using them.
void install_panel_makers();

// Hands the new panel to the current session through the push_panel hook;
// without a session it is deleted.
void open_panel(Panel* panel);

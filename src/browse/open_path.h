#pragma once
// Opening a path the user typed or chose: a directory panel for a
// directory, a text panel for anything else, handed to the session.

// Problems are shown on the status line, and nothing is handed over then.
void open_path(const char* path);

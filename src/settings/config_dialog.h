#pragma once

// The configuration dialog (Alt+O, and "/CONFIG" at start-up): every setting
// of the settings block on three pages (screen and memory; file browser and
// extensions; saving and SAUCE), edited on a working copy that Esc keeps.
// From the editor, leaving applies a new canvas width and page count, keeping
// every picture that fits; in both forms it writes the settings block.
void configDialog(bool fromEditor);

// The start-up form ("/CONFIG"), for start-up's configuration hook.
void startupConfigDialog();

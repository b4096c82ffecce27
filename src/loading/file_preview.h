#pragma once
#include <string>

// Shows a file full-screen in the editor's screen mode: arrows scroll by a
// line or column, PgUp/PgDn by a screen, Home/End by 80 columns; Enter, Esc
// or Ctrl+Enter end. The file is read onto the current page's canvas through
// the loader, so it looks as it would once loaded; afterwards the page is
// exactly as before (canvas, name, SAUCE record, data size, palette, font and
// view). A file that cannot be opened shows nothing.
void previewFile(const std::string& name);

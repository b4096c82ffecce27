#pragma once
#include "core/sauce_record.h"

// The SAUCE editor (Alt+D): title, author and group of the record, and
// whether the current page adds a record when it is saved. Up/Down, Home/PgUp
// and End/PgDn select; Enter edits a text field from its text, a typed
// character starts it anew; Enter or Space toggles "add sauce"; Esc leaves
// and restores the editor's screen.
void editSauce(SauceRecord& record);

#include "console/host_wording.h"

// The native displays show the editor's own texts.
std::string hostWording(Wording, const std::string& native) { return native; }

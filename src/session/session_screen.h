#pragma once

// What a joined session adds to the editor's screen: the others' cursors and
// the latest chat line over the canvas window, who is in on the status bar.
void showSessionOnScreen();
// The chat key: asks for a line and sends it.
void chatInSession();
// The pictures key: the server's pictures to choose from; the one chosen
// opens on page 1.
void picturesInSession();

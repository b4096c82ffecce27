#include "session/session_screen.h"
#include "console/screen_overlay.h"
#include "program/reset_all.h"
#include "session/chat_line.h"
#include "session/joined_session.h"
#include "session/session_artists.h"
#include "session/session_sauce.h"

void showSessionOnScreen() {
    resetSessionState = [] {
        resetSessionArtists();
        resetChatLine();
        resetSessionSauce();
    };
    screenOverlay.drawOverCanvas = [] {
        drawOtherCursors();
        drawLatestChat();
    };
    screenOverlay.statusField = sessionStatusField;
    screenOverlay.takeMessageLine = takeSessionLine;
}

void chatInSession() {
    if (const std::string text = askChatLine(); !text.empty()) sendSessionChat(text);
}

/*
 * Hooks a joined session into the editor's screen overlay and reset, and handles the pictures and
 * chat keys.
 */
#include "session/session_screen.h"
#include "console/notices.h"
#include "console/screen_overlay.h"
#include "core/canvas.h"
#include "program/reset_all.h"
#include "session/chat_line.h"
#include "session/joined_session.h"
#include "session/picture_list_dialog.h"
#include "session/session_artists.h"
#include "session/session_sauce.h"

void showSessionOnScreen() {
    // A full reset also clears the artists, the chat line and the agreed description.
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

void picturesInSession() {
    if (!sessionJoined()) return;
    const std::optional<std::uint16_t> index = askForPicture(sessionPictures());
    // The dialog covered the screen, so it is redrawn whether or not a picture was chosen.
    redrawRequest = FullRedraw;
    // Cancelled, or the picture already shown: nothing switches.
    if (!index || *index == sessionPictureIndex()) return;
    if (std::string why = switchSessionPicture(*index); !why.empty())
        noticeAfterRedraw("|07The picture stays|08: |07" + why);
}

void chatInSession() {
    if (const std::string text = askChatLine(); !text.empty()) sendSessionChat(text);
}

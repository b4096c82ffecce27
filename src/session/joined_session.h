#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "session/messages.h"

struct Document;

// The editor joined to a session (`tessary /JOIN:HOST[:PORT] [/NAME:handle]`):
// page 1 is the session's first picture. Every change the server sends is
// put on the page through the page operations (no undo steps: undo takes
// back the user's own changes only); what the user draws is found by comparing the page with the
// last copy known to agree with the server and goes out as rectangles of
// changed cells (row runs). The server orders all changes and sends each back
// to everyone, the sender too; applying them in that order ends every
// editor with exactly the server's picture.
//
// The client's network thread only queues what arrives and wakes the
// display's wait; every step runs on the editor's thread, from the main
// loop's wait and from the dialog loop's. A lost connection keeps the
// picture and is tried again, backing off; back in, the server's picture
// wins every cell it changed since the loss, and what the user alone
// changed meanwhile goes out.

// Connects (with the session password, when there is one), opens the
// picture asked for (choosePicture: the only one when nothing is asked) and
// takes its contents (before the editor starts: the canvas's width follows
// the picture's). With several pictures and nothing asked it opens none:
// sessionPicturesToChoose then holds them until openSessionPicture. Empty
// on success, else why not (the session left).
std::string joinSession(const std::string& host, unsigned short port, const std::string& handle,
                        const std::string& password = {}, const std::string& picture = {},
                        const std::string& operatorPassword = {});
// The server's pictures while the one to open is still to be chosen, else null.
const session::PictureList* sessionPicturesToChoose();
// Closes the connection and forgets the session, its network thread ended
// (a start that ends before the picture opens).
void dropJoinedSession();
// Opens the index-th (0-based) of them and takes its contents. Empty on
// success, else why not (the session left).
std::string openSessionPicture(std::uint16_t index);

// The server's pictures as it last listed them, and the one open (while
// joined).
const session::PictureList& sessionPictures();
std::uint16_t sessionPictureIndex();
// Leaves the open picture for the index-th: what was drawn reaches the
// server first, then page 1 takes the other picture whole (its undo
// history starts afresh). Empty on success, else why not.
std::string switchSessionPicture(std::uint16_t index);

// The picture onto page 1, in place of the title screen (startupSession).
// A part of it the canvas cannot hold is told after the greeting
// (pastCanvasNotice).
void showJoinedPicture();
// The line that says which of the picture's lines and columns that hold
// anything lie past the canvas (as it is now), and how to get more lines;
// empty when the canvas holds all of it.
std::string pastCanvasNotice(const Document& picture);
// Sends what was drawn since the last step, then applies what arrived
// (the main loop's sessionStep, while the main loop waits).
void stepJoinedSession();
// Sends what was drawn and waits until the server has sent it all back, at
// most 5 seconds; false when it did not (or the connection is gone).
bool settleJoinedSession();
// Settles, then leaves (leaveSession, at the orderly exit): a line to say
// after the end when not all that was drawn reached the server.
std::string leaveJoinedSession();
// Waits until the picture's copy stands at the server's sequence number
// (or the connection is gone), applying what arrives; for a caller that
// knows how far the session went. A lost connection is tried again first,
// at once.
void catchUpJoinedSession(std::uint32_t sequence);

// Whether a session is joined, the sequence number of the last change
// applied and the handles of the others in it.
bool sessionJoined();
// The picture's width; while it is still to be chosen, the widest of them.
int sessionPictureWidth();
std::uint32_t sessionSequence();
std::vector<std::string> sessionArtists();

// The handle /NAME gives, else the login name, else "artist", made fit for
// the session (printable ASCII, 1 to 24 characters).
std::string sessionHandle(const std::string& asked);

// A chat line (UTF-8) to everyone in the session.
void sendSessionChat(const std::string& text);

// The latest line the session has for the user since the last call (pipe
// codes; empty: none), for the main loop to show at once.
std::string takeSessionLine();
// The status bar's field while joined: who is in, or that the session is
// lost (and whether it is being tried again); empty without a session.
std::string sessionStatusField(int width);

// For a scripted display's idle: marks what the server has ordered by now
// (the own cursor sent, which comes back after it), and whether some of it
// (or of what was drawn) has not come in yet.
void markSessionArrivals();
bool sessionArrivalsPending();

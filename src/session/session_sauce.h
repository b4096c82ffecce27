#pragma once
#include <optional>
#include "core/sauce_record.h"
#include "session/messages.h"

// The session picture's SAUCE description (title, author, group) both ways:
// what the server sends goes onto the session's page (an undo step labelled
// "remote", saved with it), and what the SAUCE editor changed there goes out.

// The description as the server has it: onto the page, and the last agreed.
void takeSessionSauce(const session::Sauce& sauce);
// The page's description as a Sauce message when it differs from the last
// agreed one (taken as agreed then: the server sends it back).
std::optional<session::Sauce> drawnSessionSauce();

// A record's title, author and group as a message.
session::Sauce sauceFields(const SauceRecord& record);
// The title, author and group of a message in a record, the rest kept.
SauceRecord withSessionFields(SauceRecord record, const session::Sauce& sauce);

// Nothing agreed. Part of resetAll.
void resetSessionSauce();

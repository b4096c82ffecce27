/*
 * Keeps the session page's SAUCE title, author and group in step with the server. The file-local
 * `agreed` holds the fields last taken from the server or last sent. takeSessionSauce writes the
 * server's fields onto the page and into `agreed`. drawnSessionSauce compares the page against
 * `agreed` and hands out a difference only once.
 */
#include "session/session_sauce.h"
#include <algorithm>
#include "core/page_store.h"
#include "editing/page_operations.h"
#include "session/session_artists.h"

namespace {

session::Sauce agreed;

bool sameFields(const session::Sauce& a, const session::Sauce& b) {
    return a.title == b.title && a.author == b.author && a.group == b.group;
}

}  // namespace

session::Sauce sauceFields(const SauceRecord& record) {
    session::Sauce sauce;
    std::copy_n(record.title, sauce.title.size(), sauce.title.begin());
    std::copy_n(record.author, sauce.author.size(), sauce.author.begin());
    std::copy_n(record.group, sauce.group.size(), sauce.group.begin());
    return sauce;
}

SauceRecord withSessionFields(SauceRecord record, const session::Sauce& sauce) {
    std::copy(sauce.title.begin(), sauce.title.end(), record.title);
    std::copy(sauce.author.begin(), sauce.author.end(), record.author);
    std::copy(sauce.group.begin(), sauce.group.end(), record.group);
    return record;
}

void takeSessionSauce(const session::Sauce& sauce) {
    // Passed through a record and back, the same way drawnSessionSauce reads the page, so an
    // unchanged page compares equal.
    agreed = sauceFields(withSessionFields({}, sauce));
    applySauce(kSessionPage, withSessionFields(pageFile(kSessionPage).sauce, sauce), "remote");
}

std::optional<session::Sauce> drawnSessionSauce() {
    session::Sauce now = sauceFields(pageFile(kSessionPage).sauce);
    // Unchanged: nothing to send.
    if (sameFields(now, agreed)) return std::nullopt;
    agreed = now;
    return now;
}

void resetSessionSauce() { agreed = {}; }

/*
 * Performs the session's opening exchange: it sends Hello, then reads messages until a Welcome
 * arrives and keeps it. An empty return means success; otherwise it returns the close reason or a
 * fallback text.
 */
#include "session/session_client.h"

namespace session {

std::string SessionClient::greet(const std::string& handle, const std::string& password,
                                 const std::string& operatorPassword) {
    send(Hello{kProtocolVersion, handle, password, operatorPassword});
    for (;;) {
        std::optional<Message> message = receive();
        if (!message) {
            std::string why = closeReason();
            return why.empty() ? "the server closed the connection" : why;
        }
        // Any message other than Welcome that arrives first is skipped.
        if (auto* welcome = std::get_if<Welcome>(&*message)) {
            welcome_ = *welcome;
            return {};
        }
    }
}

}  // namespace session

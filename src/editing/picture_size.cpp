/*
 * Asks for and applies a new picture size for the current page. askPictureSize draws the prompt
 * lines, reads digits and x through lineInput and hands the answer to parsePictureSize.
 * parsePictureSize splits the answer at the first x and reads each side with dimension. A size
 * that parses replaces editorPage.file.picture and is named as a change; any other answer only
 * leaves a notice for after the full redraw.
 */
#include "editing/picture_size.h"
#include <algorithm>
#include <charconv>
#include <string>
#include "console/canvas_view.h"
#include "console/line_input.h"
#include "console/menu.h"
#include "console/notices.h"
#include "console/pipe_text.h"
#include "console/text_helpers.h"
#include "core/canvas.h"
#include "editing/change_history.h"
#include "platform/video.h"

namespace {

std::string sizeText(PictureSize size) {
    return "|15" + numberText(size.width) + "|08x|15" + numberText(size.height);
}

// A number of up to five digits, or nothing; empty text keeps `kept`.
std::optional<int> dimension(std::string_view text, int kept) {
    if (text.empty()) return kept;
    if (text.size() > 5) return std::nullopt;
    int value = 0;
    // from_chars must use the whole text: in "3x4x5" the height side "4x5" stops after the 4 and
    // is refused. Five digits always pass and are clamped later, and 0 becomes 1.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<PictureSize> parsePictureSize(std::string_view answer, PictureSize now, int canvasColumns,
                                            int canvasLines) {
    const std::size_t x = answer.find_first_of("xX");
    const std::optional<int> width = dimension(answer.substr(0, x), now.width);
    const std::optional<int> height =
        x == std::string_view::npos ? std::optional<int>(now.height) : dimension(answer.substr(x + 1), now.height);
    // With no x the whole answer is the width. A lone x leaves both sides empty, so both would
    // keep their values; it is refused here instead of being read as the current size.
    if (!width || !height || answer.empty() || answer == "x" || answer == "X") return std::nullopt;
    return PictureSize{std::clamp(*width, 1, canvasColumns), std::clamp(*height, 1, canvasLines)};
}

void askPictureSize() {
    PictureSize& picture = editorPage.file.picture;
    const PictureSize canvasSize{canvasWidth, canvasLines};
    writePrompt("|07Width|08x|07height|08, |07at most " + sizeText(canvasSize) +
                    "|08; |15enter |07keeps the size|08.",
                1, secondPromptRow(), false);
    writePrompt("|04Picture Size |08[" + sizeText(picture) + "|08]|08: ", 1, firstPromptRow(), true);
    LineInputRequest request;
    request.allowed = "0123456789xX";
    // Eleven is the longest useful answer: five digits, the x and five digits.
    request.maxLength = 11;
    request.attr = 7;
    request.column = static_cast<std::uint8_t>(platform::video::cursorColumn() + 1);
    request.row = static_cast<std::uint8_t>(platform::video::cursorRow() + 1);
    request.escapeText = std::string(1, '\0');
    request.drawBehind = promptRowsBehind();
    const std::string answer = lineInput(request);
    showCursor(false);
    // The full redraw is asked for before any return, so the prompt rows are repainted whichever
    // way the prompt ends. Esc or an empty answer keeps the size.
    redrawRequest = FullRedraw;
    if (answer == request.escapeText || answer.empty()) return;
    const std::optional<PictureSize> size = parsePictureSize(answer, picture, canvasWidth, canvasLines);
    if (!size) {
        noticeAfterRedraw("|15" + pipeLiteral(answer) + " |07is no size |08(|07width|08x|07height|08)");
        return;
    }
    picture = *size;
    nameChange("picture size");
    noticeAfterRedraw("|07Picture size " + sizeText(picture));
}

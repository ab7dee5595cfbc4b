// A part is "--boundary", header lines, an empty line, the content up to "\r\n--boundary"; the
// last boundary ends in "--".
#include "server/MultipartForm.h"

#include "server/HttpMessage.h"

namespace LettrixServer {
namespace {

// The value of `key="..."` in a Content-Disposition line, if it is there.
std::optional<std::string> QuotedParameter(std::string_view line, std::string_view key) {
    std::size_t at = 0;
    while ((at = line.find(key, at)) != std::string_view::npos) {
        // Searching `form-data; filename="a.jpg"; name="pic"` for name first hits the tail of
        // filename. The character before that hit is 'e', not a separator, so it is passed over
        // and the search goes on to the real key.
        const bool isWholeKey = at == 0 || line[at - 1] == ';' || line[at - 1] == ' ' || line[at - 1] == '\t';
        const std::size_t open = at + key.size();
        if (isWholeKey && line.substr(open, 2) == "=\"") {
            const std::size_t close = line.find('"', open + 2);
            if (close == std::string_view::npos) return std::nullopt;
            // For `name="pic"` at the start of a line, open is 4 and close is 9, so the value
            // starts at 6 and is 9 - 4 - 2 = 3 characters long.
            return std::string(line.substr(open + 2, close - open - 2));
        }
        at = open;
    }
    return std::nullopt;
}

std::optional<FormPart> ParsePart(std::string_view part) {
    const std::size_t headEnd = part.find("\r\n\r\n");
    if (headEnd == std::string_view::npos) return std::nullopt;
    FormPart parsed;
    bool hasName = false;
    std::string_view head = part.substr(0, headEnd);
    while (!head.empty()) {
        // The head was cut before the "\r\n" of its last line, so find gives npos there and min
        // turns that into the rest of the head. The min below likewise keeps remove_prefix from
        // running past the end.
        const std::size_t end = std::min(head.find("\r\n"), head.size());
        const std::string_view line = head.substr(0, end);
        head.remove_prefix(std::min(end + 2, head.size()));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        const std::string_view name = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        if (IsSameCaseBlind(name, "Content-Disposition")) {
            // The ten characters include the semicolon, so a bare "form-data" with no parameters
            // is refused. A shorter value is simply compared as it is, because substr clamps the
            // length.
            if (!IsSameCaseBlind(value.substr(0, 10), "form-data;")) return std::nullopt;
            const auto fieldName = QuotedParameter(value, "name");
            if (!fieldName) return std::nullopt;
            parsed.name = *fieldName;
            parsed.fileName = QuotedParameter(value, "filename").value_or("");
            hasName = true;
        } else if (IsSameCaseBlind(name, "Content-Type")) {
            parsed.contentType = std::string(value);
        }
    }
    if (!hasName) return std::nullopt;
    // The 4 skips the "\r\n\r\n" that ended the head. The copy goes by length, so zero bytes in a
    // picture survive.
    parsed.content = std::string(part.substr(headEnd + 4));
    return parsed;
}

}  // namespace

std::optional<std::vector<FormPart>> ParseMultipartForm(std::string_view contentType, std::string_view body) {
    if (!IsSameCaseBlind(contentType.substr(0, 19), "multipart/form-data")) return std::nullopt;
    const std::size_t at = contentType.find("boundary=");
    if (at == std::string_view::npos) return std::nullopt;
    std::string boundary(contentType.substr(at + 9));
    // The boundary runs to the end of the content type and may be quoted; the quotes are not part
    // of the delimiter in the body.
    if (boundary.size() >= 2 && boundary.front() == '"' && boundary.back() == '"')
        boundary = boundary.substr(1, boundary.size() - 2);
    if (boundary.empty()) return std::nullopt;
    const std::string delimiter = "--" + boundary;
    std::size_t start = body.find(delimiter);
    if (start == std::string_view::npos) return std::nullopt;
    std::vector<FormPart> parts;
    for (;;) {
        start += delimiter.size();
        // start is at most body.size() here, since a whole delimiter was just found before it, so
        // substr cannot throw on a body that ends at the delimiter.
        if (body.substr(start, 2) == "--") return parts;
        if (body.substr(start, 2) != "\r\n") return std::nullopt;
        start += 2;
        // The line break is part of the search, so "--boundary" in the middle of a content line
        // does not end the part.
        const std::size_t end = body.find("\r\n" + delimiter, start);
        if (end == std::string_view::npos) return std::nullopt;
        auto part = ParsePart(body.substr(start, end - start));
        if (!part) return std::nullopt;
        parts.push_back(std::move(*part));
        // This steps over the "\r\n" only and leaves start on the "--" of the next delimiter, the
        // same position the first find gave, as the top of the loop expects.
        start = end + 2;
    }
}

}  // namespace LettrixServer

// The multipart/form-data body of the picture upload, cut into its parts.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace LettrixServer {

struct FormPart {
    std::string name;
    std::string fileName;  // "" for a text field
    std::string contentType;
    std::string content;
};

// The parts in order; nullopt when the content type is not a multipart form with a boundary or
// the body does not follow it.
std::optional<std::vector<FormPart>> ParseMultipartForm(std::string_view contentType, std::string_view body);

}  // namespace LettrixServer

// The e-mail address check of the registration form: the domain turned to its ASCII
// (Punycode) form, then the whole address matched against one pattern, ignoring letter case.
#pragma once
#include <optional>
#include <string>

namespace LettrixClient {

class ValidMail {
public:
    static bool IsValidEmail(const std::optional<std::u16string>& text);
};

}  // namespace LettrixClient

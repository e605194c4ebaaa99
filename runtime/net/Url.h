#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rt {

// Name/value pairs in the order they were given (a query or a form body).
using FormVariables = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes every byte outside A-Z a-z 0-9 - _ . ~ (so '&', '=', '+',
// '#', spaces and UTF-8 all travel as %XX and cannot change the query).
std::string percentEncode(std::string_view text);

// "n1=v1&n2=v2", names and values percent-encoded.
std::string formEncode(const FormVariables& vars);

// Decodes application/x-www-form-urlencoded text ('+' is a space, %XX a
// byte). Empty pieces between '&' are skipped. Nothing when a piece has no
// '=' or an escape is not two hex digits: such a body is not a form.
std::optional<FormVariables> formDecode(std::string_view text);

// The value of the first pair called `name`, else nothing.
std::optional<std::string> formValue(const FormVariables& vars, std::string_view name);

// `url` with the variables appended to its query ('?' or '&' as needed).
std::string urlWithQuery(const std::string& url, const FormVariables& vars);

// True for http: and https: addresses (scheme case-insensitive) that name a
// host. Everything else (file:, javascript:, data:, relative) is not a page
// this game loads or opens.
bool isWebUrl(std::string_view url);

// A reference (a link's href, an image's src) resolved against the page's
// address: absolute, scheme-relative ("//host/x"), root-relative ("/x"),
// relative ("x", "../x"), query-only ("?a") and fragment-only ("#f") forms.
std::string resolveUrl(std::string_view base, std::string_view ref);

}  // namespace rt
